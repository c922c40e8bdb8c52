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

void AppendDocumentStatement(std::string& out, std::int64_t level, std::string_view fileName, std::string_view link)
{
    out += "insDoc(aux";
    out += std::to_string(level);
    out += ", gLnk(\"B\", \"";
    AppendCaptionLiteral(out, fileName);
    out += "\", \"";
    AppendLinkLiteral(out, link);
    out += "\"))\r\n";
}

} // namespace corvasel
