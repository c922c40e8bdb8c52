#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvasel {

// "auxL = insFld(parent, gFld("{leaf}", "javascript:undefined"))" CR LF
void AppendFolderStatement(std::string& out, std::int64_t level, std::string_view leafName);

// "insDoc(auxL, gLnk("B", "name", "link"))" CR LF; link is the raw path text.
void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link);

} // namespace corvasel
