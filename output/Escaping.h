#pragma once

#include <string>
#include <string_view>

namespace corvasel {

// A raw name (any bytes) as the body of a JavaScript string literal whose
// value is HTML showing exactly that name. Characters Big5 cannot carry become
// numeric character references; undecodable bytes show as U+FFFD.
void AppendCaptionLiteral(std::string& out, std::string_view rawName);

// A raw path (any bytes, "/" separated) as the body of a JavaScript string
// literal whose value is a URL reference that reaches that path.
void AppendLinkLiteral(std::string& out, std::string_view rawPath);

} // namespace corvasel
