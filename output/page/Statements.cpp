/*
 * Builds the script statements of the page's tree, each appended to the caller's string. A shared
 * start writes a statement up to its last quoted argument and leaves both calls open, so that
 * details can follow as further arguments before StatementEnd closes them. Documents get their
 * link from a callable, which lets a raw path and a folder's prefix share one start.
 */
#include "Statements.h"

#include "DetailText.h"
#include "Escaping.h"

namespace corvasel {

namespace {

// Closes the inner gFld or gLnk and the outer insFld or insDoc; whatever is appended before it is
// an argument of the inner call.
constexpr std::string_view StatementEnd = "))\r\n";

void AppendFolderStart(std::string& out, std::int64_t level, std::string_view leafName)
{
    out += "aux";
    out += std::to_string(level);
    out += " = insFld(";
    // Level 1 hangs from level0, a deeper one from the variable one level up: level 3 begins "aux3
    // = insFld(aux2".
    if (level == 1) {
        out += "level0";
    } else {
        out += "aux";
        out += std::to_string(level - 1);
    }
    out += ", gFld(\"{";
    AppendCaptionLiteral(out, leafName);
    out += "}\", \"javascript:undefined\"";
}

template<typename AppendLink> void AppendDocumentStart(std::string& out, std::int64_t level, std::string_view fileName, AppendLink appendLink)
{
    out += "insDoc(aux";
    out += std::to_string(level);
    out += ", gLnk(\"B\", \"";
    AppendCaptionLiteral(out, fileName);
    out += "\", \"";
    appendLink(out);
    out += '"';
}

// Starts with its own comma, so it can follow any argument: 1536 bytes give , 1536, "1.5K".
void AppendSize(std::string& out, std::uint64_t bytes)
{
    out += ", ";
    out += std::to_string(bytes);
    out += ", \"";
    out += HumanSize(bytes);
    out += '"';
}

void AppendFileDetails(std::string& out, const FileDetails& details)
{
    AppendSize(out, details.bytes);
    out += ", \"";
    out += details.time; // digits, "-", ":", "T" and "+": nothing to escape
    out += '"';
}

auto WholeLink(std::string_view link)
{
    // Captures only the view, so the link's text must outlive the callable.
    return [link](std::string& out) { AppendLinkLiteral(out, link); };
}

auto PrefixedLink(const LinkPrefix& prefix, std::string_view fileName)
{
    // The prefix is held by reference; the callable is used up within the caller's statement,
    // while the prefix still lives.
    return [&prefix, fileName](std::string& out) { prefix.appendLink(out, fileName); };
}

} // namespace

void AppendFolderStatement(std::string& out, std::int64_t level, std::string_view leafName)
{
    AppendFolderStart(out, level, leafName);
    out += StatementEnd;
}

void AppendFolderStatement(std::string& out, std::int64_t level, std::string_view leafName, const FolderDetails& details)
{
    AppendFolderStart(out, level, leafName);
    // The file count goes ahead of the size, as the statement's argument order has it.
    out += ", ";
    out += std::to_string(details.files);
    AppendSize(out, details.bytes);
    out += StatementEnd;
}

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link)
{
    AppendDocumentStart(out, level, fileName, WholeLink(link));
    out += StatementEnd;
}

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, const LinkPrefix& link)
{
    AppendDocumentStart(out, level, fileName, PrefixedLink(link, fileName));
    out += StatementEnd;
}

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link, const FileDetails& details)
{
    AppendDocumentStart(out, level, fileName, WholeLink(link));
    AppendFileDetails(out, details);
    out += StatementEnd;
}

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, const LinkPrefix& link, const FileDetails& details)
{
    AppendDocumentStart(out, level, fileName, PrefixedLink(link, fileName));
    AppendFileDetails(out, details);
    out += StatementEnd;
}

} // namespace corvasel
