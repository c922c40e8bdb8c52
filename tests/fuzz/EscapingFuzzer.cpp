// Any bytes as a name and as a path: the caption and the link built from
// them stay inside their string literal, show no markup, can be written in
// Big5, and the link leads back to exactly the bytes it was made from, also
// under a web address.
#include "FuzzCheck.h"

#include "output/page/Big5.h"
#include "output/page/Escaping.h"

#include <stdexcept>

namespace {

using corvasel::fuzz::Require;

bool CanBeWrittenInBig5(const std::string& text)
{
    try {
        corvasel::EncodeBig5(text);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// What a browser reads from the literal and then from the URL: the string
// escapes and the percent escapes undone. False where the literal holds what
// it must never hold.
bool Unescaped(const std::string& literal, std::string& raw)
{
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = literal[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '<' || c == '"' || c == '\'' || c == '#' || c == '?' || c == ':'
            || (c == ' ' && (i == 0 || i + 1 == literal.size())))
            return false;
        if (c == '\\') {
            if (literal.compare(i + 1, 3, "x3C") == 0) {
                raw += '<';
                i += 3;
            } else if (i + 1 < literal.size() && (literal[i + 1] == '"' || literal[i + 1] == '\'')) {
                raw += literal[++i];
            } else {
                return false;
            }
        } else if (c == '%') {
            if (i + 2 >= literal.size() || HexValue(literal[i + 1]) < 0 || HexValue(literal[i + 2]) < 0)
                return false;
            raw += static_cast<char>(HexValue(literal[i + 1]) * 16 + HexValue(literal[i + 2]));
            i += 2;
        } else {
            raw += c;
        }
    }
    return true;
}

void CheckCaption(const std::string& caption, bool inLiteral)
{
    Require(CanBeWrittenInBig5(caption), "a caption can be written in Big5");
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const auto byte = static_cast<unsigned char>(caption[i]);
        Require(byte >= 0x20 && byte != 0x7F, "a caption holds no control character");
        Require(caption[i] != '<' && caption[i] != '>' && caption[i] != '"' && caption[i] != '\'', "a caption holds no markup or quote");
        if (inLiteral && caption[i] == '\\') {
            Require(i + 1 < caption.size() && caption[i + 1] == '\\', "a backslash in a literal is doubled");
            ++i;
        }
    }
    Require(caption.find("\xE2\x80\xA8") == std::string::npos && caption.find("\xE2\x80\xA9") == std::string::npos,
            "a caption holds no line or paragraph separator");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = corvasel::fuzz::Bytes(data, size);

    std::string caption;
    corvasel::AppendCaptionLiteral(caption, input);
    CheckCaption(caption, true);
    std::string html;
    corvasel::AppendCaptionHtml(html, input);
    CheckCaption(html, false);

    std::string link;
    corvasel::AppendLinkLiteral(link, input);
    std::string reached;
    Require(Unescaped(link, reached), "a link holds only what its literal and its URL allow");
    Require(reached == input, "a link leads back to its path");
    Require(CanBeWrittenInBig5(link), "a link can be written in Big5");

    // A folder's shared part and a file's name give the same link as the whole path.
    const std::size_t slash = input.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : input.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? input : input.substr(slash + 1);
    std::string joined;
    corvasel::LinkPrefix(folder).appendLink(joined, name);
    Require(joined == link, "a folder's link prefix and a name give the path's link");

    // Under a web address: only unreserved bytes, "/" and escapes follow the
    // address, and decoding them gives the path back.
    const std::string address = "http://h/";
    std::string web;
    corvasel::LinkPrefix::UnderWebAddress(address, folder).appendLink(web, name);
    Require(web.starts_with(address), "a web link starts with its address");
    std::string decoded;
    Require(Unescaped(web.substr(address.size()), decoded), "a web link holds only what its literal and its URL allow");
    Require(decoded == input, "a web link leads back to its path");
    Require(web.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/%:") == std::string::npos,
            "a web link is percent-encoded throughout");
    return 0;
}
