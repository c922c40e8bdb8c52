#include "Escaping.h"

#include "Big5.h"
#include "base/Utf8.h"

#include <cstdint>

namespace corvasel {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

void AppendHex2(std::string& out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 4) & 0xF];
    out += digits[value & 0xF];
}

void AppendReference(std::string& out, char32_t c) { out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";"; }

// What a control shows as: its picture from the control pictures block
// (U+2400 for C0, U+2421 for DEL); C1 controls have none and show as U+FFFD.
char32_t ControlPicture(char32_t c)
{
    if (c < 0x20)
        return 0x2400 + c;
    if (c == 0x7F)
        return 0x2421;
    return 0xFFFD;
}

void AppendCaptionCharacter(std::string& out, char32_t c, std::string_view utf8, bool inLiteral)
{
    if (c == '\\') {
        out += inLiteral ? "\\\\" : "\\";
        return;
    }
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    default: break;
    }
    if (c == InvalidCodePoint)
        AppendReference(out, 0xFFFD);
    else if (IsControl(c))
        AppendReference(out, ControlPicture(c));
    else if (Big5CanEncode(c) && c != 0x2028 && c != 0x2029)
        out += utf8;
    else
        AppendReference(out, c);
}

// HTML drops spaces at the ends of a caption and folds runs of them into one.
// A space at either end shows as U+2423 (the open box of a visible space),
// so that it is seen and a name of blanks only is still something to click;
// inside a run, every space after the first is a no-break space, which keeps
// the run's width and still lets the line wrap.
void AppendCaptionSpaces(std::string& out, std::size_t count, bool atAnEnd)
{
    for (std::size_t k = 0; k < count; ++k) {
        if (atAnEnd)
            AppendReference(out, 0x2423);
        else
            out += k == 0 ? " " : "&nbsp;";
    }
}

void AppendPercentEncoded(std::string& out, std::string_view bytes)
{
    for (const char byte : bytes) {
        out += '%';
        AppendHex2(out, static_cast<std::uint8_t>(byte));
    }
}

void AppendLinkCharacter(std::string& out, char32_t c, std::string_view utf8)
{
    switch (c) {
    // These would end the path or start a query or fragment, a backslash
    // would become "/", and a ":" could make a relative link a scheme.
    case '%':
    case '#':
    case '?':
    case '\\':
    case ':': AppendPercentEncoded(out, utf8); return;
    case '"': out += "\\\""; return;
    case '\'': out += "\\'"; return;
    case '<': out += "\\x3C"; return;
    default: break;
    }
    if (c == InvalidCodePoint || IsControl(c) || c == 0x2028 || c == 0x2029 || !Big5CanEncode(c))
        AppendPercentEncoded(out, utf8);
    else
        out += utf8;
}

template<typename AppendCharacter> void AppendEach(std::string& out, std::string_view raw, AppendCharacter append)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(raw, i);
        append(out, c, raw.substr(start, i - start));
    }
}

// A URL parser removes spaces at both ends of a link (controls travel
// percent-encoded anyway), so those spaces are encoded too.
std::string_view WithoutEndSpaces(std::string_view raw, std::size_t& leading, std::size_t& trailing)
{
    const std::size_t first = raw.find_first_not_of(' ');
    leading = first == std::string_view::npos ? raw.size() : first;
    raw.remove_prefix(leading);
    const std::size_t last = raw.find_last_not_of(' ');
    trailing = last == std::string_view::npos ? raw.size() : raw.size() - last - 1;
    raw.remove_suffix(trailing);
    return raw;
}

// A segment that is one letter and "|" is read as a Windows drive ("c:")
// in file URLs; its "|" is encoded so that the segment stays a name.
bool LooksLikeDrive(std::string_view segment)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return segment.size() == 2 && letter(segment[0]) && segment[1] == '|';
}

void AppendLinkSegment(std::string& out, std::string_view segment)
{
    if (LooksLikeDrive(segment)) {
        out += segment[0];
        out += "%7C";
        return;
    }
    AppendEach(out, segment, AppendLinkCharacter);
}

// The caption's HTML; inside a string literal its backslashes are doubled.
void AppendCaption(std::string& out, std::string_view rawName, bool inLiteral)
{
    std::size_t leading = 0, trailing = 0;
    const std::string_view middle = WithoutEndSpaces(rawName, leading, trailing);
    AppendCaptionSpaces(out, leading, true);
    std::size_t i = 0;
    while (i < middle.size()) {
        if (middle[i] == ' ') {
            const std::size_t run = middle.find_first_not_of(' ', i) - i; // the middle ends in no space
            AppendCaptionSpaces(out, run, false);
            i += run;
            continue;
        }
        const std::size_t start = i;
        const char32_t c = NextCodePoint(middle, i);
        AppendCaptionCharacter(out, c, middle.substr(start, i - start), inLiteral);
    }
    AppendCaptionSpaces(out, trailing, true);
}

} // namespace

void AppendCaptionLiteral(std::string& out, std::string_view rawName) { AppendCaption(out, rawName, true); }

void AppendCaptionHtml(std::string& out, std::string_view rawName) { AppendCaption(out, rawName, false); }

void AppendShownCaption(std::u32string& shown, std::string_view rawName)
{
    std::size_t leading = 0, trailing = 0;
    const std::string_view middle = WithoutEndSpaces(rawName, leading, trailing);
    shown.append(leading, char32_t{0x2423});
    std::size_t i = 0;
    while (i < middle.size()) {
        if (middle[i] == ' ') {
            const std::size_t run = middle.find_first_not_of(' ', i) - i;
            shown += ' ';
            shown.append(run - 1, char32_t{0xA0});
            i += run;
            continue;
        }
        const char32_t c = NextCodePoint(middle, i);
        shown += c == InvalidCodePoint ? char32_t{0xFFFD} : IsControl(c) ? ControlPicture(c) : c;
    }
    shown.append(trailing, char32_t{0x2423});
}

void AppendLinkLiteral(std::string& out, std::string_view rawPath)
{
    std::size_t leading = 0, trailing = 0;
    const std::string_view middle = WithoutEndSpaces(rawPath, leading, trailing);
    AppendPercentEncoded(out, rawPath.substr(0, leading));
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = middle.find('/', start);
        AppendLinkSegment(out, middle.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    AppendPercentEncoded(out, rawPath.substr(rawPath.size() - trailing));
}

LinkPrefix::LinkPrefix(std::string_view rawFolderPart)
    : m_empty(rawFolderPart.empty())
{
    // Its spaces at the start are the link's; it ends in "/", so the spaces
    // at the link's end are all the name's.
    if (!m_empty)
        AppendLinkLiteral(m_escaped, rawFolderPart);
}

LinkPrefix LinkPrefix::UnderWebAddress(std::string_view normalAddress, std::string_view rawFolderPart)
{
    LinkPrefix prefix;
    prefix.m_empty = false;
    prefix.m_web = true;
    prefix.m_escaped = normalAddress;
    std::size_t start = 0;
    for (std::size_t slash = rawFolderPart.find('/'); slash != std::string_view::npos; slash = rawFolderPart.find('/', start)) {
        AppendPercentEncodedSegment(prefix.m_escaped, rawFolderPart.substr(start, slash - start));
        prefix.m_escaped += '/';
        start = slash + 1;
    }
    return prefix;
}

void AppendPercentEncodedSegment(std::string& out, std::string_view rawName)
{
    for (const char byte : rawName) {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~';
        if (unreserved)
            out += byte;
        else
            AppendPercentEncoded(out, std::string_view(&byte, 1));
    }
}

void LinkPrefix::appendLink(std::string& out, std::string_view fileName) const
{
    if (m_web) {
        out += m_escaped;
        AppendPercentEncodedSegment(out, fileName);
        return;
    }
    if (m_empty) {
        AppendLinkLiteral(out, fileName);
        return;
    }
    out += m_escaped;
    const std::size_t last = fileName.find_last_not_of(' ');
    const std::size_t trailing = last == std::string_view::npos ? fileName.size() : fileName.size() - last - 1;
    AppendLinkSegment(out, fileName.substr(0, fileName.size() - trailing));
    AppendPercentEncoded(out, fileName.substr(fileName.size() - trailing));
}

} // namespace corvasel
