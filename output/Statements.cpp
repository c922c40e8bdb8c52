#include "Statements.h"

#include "Escaping.h"

namespace corvasel {

void AppendFolderStatement(std::string& out, std::int64_t level, std::string_view leafName)
{
    out += "aux";
    out += std::to_string(level);
    out += " = insFld(";
    if (level == 1) {
        out += "level0";
    } else {
        out += "aux";
        out += std::to_string(level - 1);
    }
    out += ", gFld(\"{";
    AppendCaptionLiteral(out, leafName);
    out += "}\", \"javascript:undefined\"))\r\n";
}

namespace {

template<typename AppendLink> void AppendDocument(std::string& out, std::int64_t level, std::string_view fileName, AppendLink appendLink)
{
    out += "insDoc(aux";
    out += std::to_string(level);
    out += ", gLnk(\"B\", \"";
    AppendCaptionLiteral(out, fileName);
    out += "\", \"";
    appendLink(out);
    out += "\"))\r\n";
}

} // namespace

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link)
{
    AppendDocument(out, level, fileName, [link](std::string& text) { AppendLinkLiteral(text, link); });
}

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, const LinkPrefix& link)
{
    AppendDocument(out, level, fileName, [&](std::string& text) { link.appendLink(text, fileName); });
}

} // namespace corvasel
