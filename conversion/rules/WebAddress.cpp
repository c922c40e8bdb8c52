/*
 * Checks web addresses, brings them to a normal form and deals them out to the top folders.
 * ParseWebAddressChoice splits a text into key and URL and passes the URL through
 * NormalWebAddress, which copies the host or refuses it, but percent-encodes what the path may not
 * carry. AssignWebAddresses then matches keys against folder names. Each refusal is thrown as
 * BadWebAddress, so no partial result comes back.
 */
#include "WebAddress.h"

#include "base/HexDigit.h"

#include <algorithm>
#include <cstdint>

namespace corvasel {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

bool IsAlphaNumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// What a path may carry as it is; "'" is left out, so that the address
// needs no escaping in a literal of either quote.
bool StaysInPath(char c) { return IsAlphaNumeric(c) || std::string_view("-._~!$&()*+,;=:@/").find(c) != std::string_view::npos; }

bool StaysInAuthority(char c) { return IsAlphaNumeric(c) || std::string_view("-._~!$&()*+,;=:@[]").find(c) != std::string_view::npos; }

void AppendEscaped(std::string& out, char c)
{
    // A plain char may be signed, and a byte above 127 would then give a negative index; as
    // unsigned, 0xC3 gives 12 and 3, hence "%C3".
    const auto byte = static_cast<std::uint8_t>(c);
    out += '%';
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0xF];
}

// The "%" of an escape that is there already is kept, any other is encoded.
bool StartsEscape(std::string_view text, std::size_t at)
{
    // Both digits must lie inside the text: "%2" at the end starts no escape, so in a path it
    // becomes "%252".
    return text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0;
}

void RefuseQueryAndFragment(std::string_view url)
{
    if (url.find_first_of("?#") != std::string_view::npos)
        throw BadWebAddress("the web address '" + std::string(url) + "' holds a query (?) or a fragment (#): links are put under a folder's address");
}

std::string NormalAuthority(std::string_view url, std::string_view authority)
{
    if (authority.empty())
        throw BadWebAddress("the web address '" + std::string(url) + "' names no host");
    std::string normal;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        const char c = authority[i];
        if (StaysInAuthority(c) || StartsEscape(authority, i)) {
            // Of an escape only the "%" is kept here; its two hex digits pass as alphanumerics in
            // the next turns.
            normal += c;
            continue;
        }
        throw BadWebAddress("the web address '" + std::string(url) + "' has a host that is not plain ASCII (give a non-ASCII host in its xn-- form)");
    }
    return normal;
}

} // namespace

std::string NormalWebAddress(std::string_view url)
{
    const bool secure = StartsWithNoCase(url, "https://");
    if (!secure && !StartsWithNoCase(url, "http://"))
        throw BadWebAddress("the web address '" + std::string(url) + "' does not begin with http:// or https://");
    // Must come before the path is encoded, which would turn "?" into "%3F" and "#" into "%23"
    // instead of refusing them.
    RefuseQueryAndFragment(url);
    const std::string_view rest = url.substr(secure ? 8 : 7);
    const std::size_t slash = rest.find('/');
    std::string normal = secure ? "https://" : "http://";
    normal += NormalAuthority(url, rest.substr(0, slash));
    const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (StaysInPath(c) || StartsEscape(path, i))
            normal += c;
        else
            AppendEscaped(normal, c);
    }
    if (!normal.ends_with('/'))
        normal += '/';
    return normal;
}

WebAddressChoice ParseWebAddressChoice(std::string_view text)
{
    // Tested before looking for a key, so an "=" inside a bare address does not split it.
    if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://"))
        return {{}, NormalWebAddress(text)};
    for (std::size_t equals = text.find('='); equals != std::string_view::npos; equals = text.find('=', equals + 1)) {
        const std::string_view url = text.substr(equals + 1);
        if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
            continue;
        if (equals == 0)
            break;
        return {std::string(text.substr(0, equals)), NormalWebAddress(url)};
    }
    throw BadWebAddress("'" + std::string(text) + "' is no web address: give URL or FOLDER=URL, the URL beginning with http:// or https://");
}

std::vector<std::string> AssignWebAddresses(const std::vector<WebAddressChoice>& choices, const std::vector<TopFolderNames>& topFolders)
{
    std::vector<std::string> addresses(topFolders.size());
    std::vector<bool> own(topFolders.size(), false);
    const WebAddressChoice* common = nullptr;
    for (const WebAddressChoice& choice : choices) {
        if (choice.key.empty()) {
            if (common)
                throw BadWebAddress("--base-url without FOLDER= given more than once");
            common = &choice;
            continue;
        }
        bool named = false;
        // The loop runs on after a hit: a key that several folders share gives its address to each
        // of them.
        for (std::size_t i = 0; i < topFolders.size(); ++i) {
            const std::vector<std::string>& names = topFolders[i].names;
            if (std::find(names.begin(), names.end(), choice.key) == names.end())
                continue;
            // Two different keys can meet here too, when both are names of one folder; equal URLs
            // are refused as well.
            if (own[i])
                throw BadWebAddress("two web addresses for '" + choice.key + "'");
            own[i] = true;
            addresses[i] = choice.url;
            named = true;
        }
        if (!named)
            throw BadWebAddress("the web address for '" + choice.key + "' names no FOLDER or listing of this run");
    }
    // Filled in only after all choices are read, so the keyless one may stand anywhere among them
    // without overriding a folder's own.
    for (std::size_t i = 0; common && i < topFolders.size(); ++i) {
        if (!own[i])
            addresses[i] = common->url;
    }
    return addresses;
}

} // namespace corvasel
