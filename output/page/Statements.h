#pragma once

#include "base/FolderDetails.h"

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

// The details column (--details) rides on the same statements as trailing
// arguments, which a tree script without the column ignores:
//
//   aux2 = insFld(aux1, gFld("{Img}", "javascript:undefined", FILES, BYTES, "SIZE"))
//   insDoc(aux2, gLnk("B", "b.png", "Img/b.png", BYTES, "SIZE", "TIME"))
//
// FILES and BYTES are the files the page lists below the folder and their
// bytes, BYTES of a file its size, all in decimal digits; SIZE is BYTES as
// `ls -lh` shows it ("1.5K"); TIME the modification time, ISO 8601 local time
// with the zone's offset ("2024-05-01T12:34:56+08:00").
struct FileDetails {
    std::uint64_t bytes = 0;
    std::string_view time; // as LocalTimestamp gives it
};

void AppendFolderStatement(std::string& out, std::int64_t level, std::string_view leafName, const FolderDetails& details);
void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link, const FileDetails& details);
// The same, the link being the folder's prefix and the file's name.
void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, const LinkPrefix& link, const FileDetails& details);

} // namespace corvasel
