#include "PagePieces.h"

#include "Escaping.h"

#include <stdexcept>

namespace corvasel {

namespace resources {
extern const std::string_view page_head;
// The page script's pieces in the order a page carries them, each with the
// options that need it ("every" for every page, else any of a comma list).
extern const std::size_t script_piece_count;
extern const std::string_view script_piece_features[];
extern const std::string_view script_piece_texts[];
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

bool Wants(const PageFeatures& features, std::string_view feature)
{
    if (feature == "every")
        return true;
    if (feature == "search")
        return features.search;
    if (feature == "details")
        return features.details;
    if (feature == "split")
        return features.partsFolder.has_value();
    throw std::logic_error("the page script has a module for an unknown option: " + std::string(feature));
}

// Whether a page has every option of a list joined by "+".
bool WantsAll(const PageFeatures& features, std::string_view options)
{
    bool all = true;
    while (!options.empty()) {
        const std::size_t plus = options.find('+');
        all = Wants(features, options.substr(0, plus)) && all;
        options.remove_prefix(plus == std::string_view::npos ? options.size() : plus + 1);
    }
    return all;
}

// Whether a page with these options carries a piece for the comma list of
// options given.
bool Carries(const PageFeatures& features, std::string_view wantedBy)
{
    bool carried = false;
    while (!wantedBy.empty()) {
        const std::size_t comma = wantedBy.find(',');
        carried = WantsAll(features, wantedBy.substr(0, comma)) || carried;
        wantedBy.remove_prefix(comma == std::string_view::npos ? wantedBy.size() : comma + 1);
    }
    return carried;
}

std::string BuildTemplate(const PageFeatures& features)
{
    std::string lines(resources::page_head);
    for (std::size_t i = 0; i < resources::script_piece_count; ++i)
        if (Carries(features, resources::script_piece_features[i]))
            lines += resources::script_piece_texts[i];
    lines += resources::page_tail;
    return TemplateLineForm(lines);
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
    static const std::string text = BuildTemplate(PageFeatures{});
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
    std::string text = BuildTemplate(features);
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
    if (features.partsFolder)
        added += PartsFolderSetting(*features.partsFolder);
    block.insert(block.size() - 2, added); // before the empty line
    return block;
}

std::string PartsFolderSetting(std::string_view folderName)
{
    // A link from the page's folder, escaped as every link is.
    std::string line = "PARTSFOLDER = \"";
    AppendLinkLiteral(line, std::string(folderName) + "/");
    line += "\"\r\n";
    return line;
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
