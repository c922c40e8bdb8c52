#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvasel {

class LinkPrefix;

// "auxL = insFld(parent, gFld("{leaf}", "javascript:undefined"))" CR LF
void AppendFolderStatement(std::string& out, std::int64_t level, std::string_view leafName);

// "insDoc(auxL, gLnk("B", "name", "link"))" CR LF; link is the raw path text.
void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link);

// The same, the link being the folder's prefix and the file's name.
void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, const LinkPrefix& link);

} // namespace corvasel
