#pragma once

#include <string>
#include <string_view>

namespace corvasel {

// The fixed texts of every page, in UTF-8 with CR LF line ends.
const std::string& PageTemplate(); // ends in a blank without line end
std::string_view SettingsBlock();
std::string_view RootStatement();
const std::string& PageTrailer();

// The template's line form: each line followed by CR LF and an empty line,
// the last one without any line end.
std::string TemplateLineForm(std::string_view lines);

} // namespace corvasel
