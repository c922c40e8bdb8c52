#include "PagePieces.h"

#include "Escaping.h"

namespace corvasel {

namespace resources {
extern const std::string_view page_head;
extern const std::string_view tree_script;
extern const std::string_view page_tail;
extern const std::string_view page_trailer;
} // namespace resources

namespace {

// Calls visit for each line of a resource text (LF or CR LF ends, the final
// line end optional).
template<typename Visit> void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

std::string BuildTrailer()
{
    std::string trailer;
    ForEachLine(resources::page_trailer, [&](std::string_view line) {
        trailer += line;
        trailer += "\r\n";
    });
    return trailer;
}

} // namespace

std::string TemplateLineForm(std::string_view lines)
{
    std::string form;
    std::string_view pending;
    bool first = true;
    ForEachLine(lines, [&](std::string_view line) {
        if (!first) {
            form += pending;
            form += "\r\n\r\n";
        }
        pending = line;
        first = false;
    });
    form += pending; // the last line has no line end
    return form;
}

const std::string& PageTemplate()
{
    static const std::string text = [] {
        std::string lines;
        for (const std::string_view part : {resources::page_head, resources::tree_script, resources::page_tail}) {
            lines += part;
            if (!lines.empty() && lines.back() != '\n')
                lines += '\n';
        }
        return TemplateLineForm(lines);
    }();
    return text;
}

std::string_view SettingsBlock()
{
    return "USETEXTLINKS = 1\r\n"
           "STARTALLOPEN = 0\r\n"
           "USEFRAMES = 0\r\n"
           "USEICONS = 0\r\n"
           "WRAPTEXT = 1\r\n"
           "PRESERVESTATE = 1\r\n"
           "\r\n";
}

std::string_view RootStatement() { return "level0 = gFld(\"<b>Vandrel之檔案樹狀超連結</b>\", \"javascript:undefined\")\r\n"; }

std::string PageTemplate(const PageFeatures& features)
{
    std::string text = PageTemplate();
    if (!features.title)
        return text;
    static constexpr std::string_view Open = "<title>", Close = "</title>";
    const std::size_t start = text.find(Open) + Open.size();
    const std::size_t end = text.find(Close, start);
    std::string title;
    AppendCaptionHtml(title, *features.title);
    text.replace(start, end - start, title);
    return text;
}

std::string SettingsBlock(const PageFeatures& features)
{
    std::string block(SettingsBlock());
    std::string added;
    if (features.search)
        added += "USESEARCH = 1\r\n";
    if (features.details)
        added += "USEDETAILS = 1\r\n";
    block.insert(block.size() - 2, added); // before the empty line
    return block;
}

std::string RootStatement(const PageFeatures& features)
{
    if (!features.title)
        return std::string(RootStatement());
    std::string statement = "level0 = gFld(\"<b>";
    AppendCaptionLiteral(statement, *features.title);
    statement += "</b>\", \"javascript:undefined\")\r\n";
    return statement;
}

const std::string& PageTrailer()
{
    static const std::string text = BuildTrailer();
    return text;
}

} // namespace corvasel
