#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvasel {

// The fixed texts of every page, in UTF-8 with CR LF line ends.
const std::string& PageTemplate(); // ends in a blank without line end
std::string_view SettingsBlock();
std::string_view RootStatement();
const std::string& PageTrailer();

// What the command line's options add to the page. Left as they are, the
// pieces are the fixed ones above, byte for byte.
struct PageFeatures {
    // "USESEARCH = 1" after the six settings: a search field above the tree.
    bool search = false;
    // "USEDETAILS = 1": the details column, whose figures the statements carry.
    bool details = false;
    // The text of <title> and of the root's bold caption, escaped as a name is.
    std::optional<std::string> title;
    // A split page: the folder of parts, beside the page, from which it loads
    // each folder's entries ("PARTSFOLDER = "NAME.parts-RUN/"").
    std::optional<std::string> partsFolder;
};

std::string PageTemplate(const PageFeatures& features);
std::string SettingsBlock(const PageFeatures& features);
std::string RootStatement(const PageFeatures& features);
// The setting line of a split page that names its folder of parts, with its
// CR LF: what a later run reads back to learn which folder the page needs.
std::string PartsFolderSetting(std::string_view folderName);

// The template's line form: each line followed by CR LF and an empty line,
// the last one without any line end.
std::string TemplateLineForm(std::string_view lines);

} // namespace corvasel
