#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// A web address was asked for that a link cannot stand under.
class BadWebAddress : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The address of a folder, under which the page's file links are written: an
// http or https URL with a host, no query and no fragment (which would take
// in the path behind them). Its normal form lowers the scheme's letters,
// percent-encodes every byte a URL may not carry as it is (blanks, quotes,
// backslashes, bytes above ASCII; a "%" that starts no escape), keeps the
// escapes it already holds and ends in "/": ASCII that is safe inside a
// script's string literal, to which the encoded path below the folder is
// appended. Throws BadWebAddress naming what is wrong.
std::string NormalWebAddress(std::string_view url);

// "[KEY=]URL" as given: the key is what the address is for (empty: every top
// folder without one of its own). The URL starts after the first "=" that an
// http:// or https:// follows.
struct WebAddressChoice {
    std::string key;
    std::string url; // in its normal form
};
WebAddressChoice ParseWebAddressChoice(std::string_view text);

// A top folder as the command line names it: the names a key may give it.
struct TopFolderNames {
    std::vector<std::string> names;
};

// The address of each top folder, in their order (empty: none): a choice
// whose key is one of a folder's names is that folder's, a choice without a
// key is every other folder's. Throws BadWebAddress for a key that names no
// top folder, for two choices for one folder, and for two without a key.
std::vector<std::string> AssignWebAddresses(const std::vector<WebAddressChoice>& choices, const std::vector<TopFolderNames>& topFolders);

} // namespace corvasel
