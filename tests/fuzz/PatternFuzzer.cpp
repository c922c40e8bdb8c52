// Any bytes as a pattern and a name (cut at the first NUL): matching ends,
// and it keeps the rules a user relies on.
#include "FuzzCheck.h"

#include "conversion/rules/FilePattern.h"
#include "conversion/rules/NameExclusions.h"

namespace {

using corvasel::fuzz::Require;

bool IsLiteralName(const std::string& name)
{
    return !name.empty() && name.find_first_of("*?;") == std::string::npos && name.front() != ' ' && name.back() != ' ';
}

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> fields = corvasel::fuzz::Fields(corvasel::fuzz::Bytes(data, size));
    const std::string& pattern = fields[0];
    const std::string name = fields.size() > 1 ? fields[1] : fields[0];

    const corvasel::FilePattern filePattern(pattern);
    const bool matched = filePattern.matches(name);
    const corvasel::NameExclusions exclusions(pattern);
    // A "/" makes an exclusion a path, or at the end a folder's name; without
    // one it is the file pattern held against names.
    const std::size_t slash = pattern.find('/');
    if (slash == std::string::npos)
        Require(!exclusions.excludes(name) || matched, "a name left out is one the pattern matches");
    else if (slash + 1 == pattern.size() && pattern.find(';') == std::string::npos)
        Require(exclusions.excludes(name) == corvasel::NameExclusions(pattern.substr(0, slash)).excludes(name), "a \"/\" at the end changes nothing");

    Require(corvasel::FilePattern("*").matches(name), "\"*\" matches every name");
    Require(corvasel::FilePattern(pattern + ";*").matches(name), "a further \"*\" matches every name");
    if (IsLiteralName(name)) {
        Require(corvasel::FilePattern(name).matches(name), "a name without wildcards matches itself");
        Require(corvasel::FilePattern(AsciiUpper(name)).matches(name), "letter case does not count");
        Require(corvasel::FilePattern(pattern + ";" + name).matches(name), "any piece of a list may match");
    }
    return 0;
}
