#pragma once

#include <string>
#include <string_view>

namespace corvasel {

// A raw name (any bytes) as the body of a JavaScript string literal whose
// value is HTML showing that name, so that names that differ look different:
// controls show as their control pictures (U+2409 for a tab, U+240A for a
// line feed, …; C1 controls as U+FFFD), spaces at either end as U+2423, and
// a run of spaces inside keeps its width. Characters Big5 cannot carry become
// numeric character references; undecodable bytes show as U+FFFD.
void AppendCaptionLiteral(std::string& out, std::string_view rawName);

// The characters that caption shows, as the page's search reads them: the
// control pictures, U+2423 for the spaces at its ends, a no-break space for
// each space of a run after the first.
void AppendShownCaption(std::u32string& out, std::string_view rawName);

// The same HTML for a place outside any script, such as the page's <title>.
void AppendCaptionHtml(std::string& out, std::string_view rawName);

// A raw path (any bytes, "/" separated) as the body of a JavaScript string
// literal whose value is a URL reference that reaches that path: whatever a
// URL parser would drop, change or read as syntax is percent-encoded.
void AppendLinkLiteral(std::string& out, std::string_view rawPath);

// The part all links of one folder's files share, escaped once: appending a
// file's link costs only the escaping of its name.
class LinkPrefix {
public:
    // rawFolderPart is empty or ends in "/".
    explicit LinkPrefix(std::string_view rawFolderPart);
    // The links of a folder's files put under a web address: the address in
    // its normal form (ASCII that needs no escaping in a literal, ending in
    // "/"), then the folder's path below the top folder ("" or ending in
    // "/") and the file's name, every byte of them but the unreserved ones
    // of a URL percent-encoded, so that a server that decodes the path finds
    // each name's bytes as they are.
    static LinkPrefix UnderWebAddress(std::string_view normalAddress, std::string_view rawFolderPart);

    // As AppendLinkLiteral(out, rawFolderPart + fileName); the name holds no "/".
    void appendLink(std::string& out, std::string_view fileName) const;

private:
    LinkPrefix() = default;

    bool m_empty = true;
    bool m_web = false; // every byte of the name is encoded that is not unreserved
    std::string m_escaped;
};

// A name's bytes as one segment of a URL's path: every byte but A-Z a-z 0-9
// "-" "." "_" "~" as %XX.
void AppendPercentEncodedSegment(std::string& out, std::string_view rawName);

} // namespace corvasel
