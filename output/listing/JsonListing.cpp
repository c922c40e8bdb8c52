/*
 * Builds the JSON text of a folder walk in one growing block and hands that block to the sink once
 * it is full. The stack of open folders steers the output: its depth gives the indentation, and
 * its top entry tells whether a comma is due and supplies the path that the names below it are
 * joined to. beginFolder() and endFolder() must therefore be paired in walk order, with a folder's
 * entries between them. finish() closes what is still open, adds the report and hands over the
 * rest.
 */
#include "JsonListing.h"

#include "base/UnknownTime.h"
#include "base/Utf8.h"

namespace corvasel {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// The body of a JSON string showing raw bytes: stray bytes as U+FFFD,
// controls and the line separators escaped. Returns whether the bytes were
// valid UTF-8.
bool AppendJsonText(std::string& out, std::string_view raw)
{
    bool valid = true;
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(raw, i);
        if (c == InvalidCodePoint) {
            out += "\xEF\xBF\xBD";
            valid = false;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += HexDigits[c >> 4];
            out += HexDigits[c & 0xF];
        } else if (c == 0x2028 || c == 0x2029) {
            out += c == 0x2028 ? "\\u2028" : "\\u2029"; // valid JSON, but not in older JavaScript
        } else {
            out.append(raw.substr(start, i - start));
        }
    }
    return valid;
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

// Every byte but the unreserved ones of a URL (and "/") as %XX, so that
// percent-decoding gives the exact bytes back.
void AppendPercentEncoded(std::string& out, std::string_view raw)
{
    for (const char byte : raw) {
        // As a signed char, a byte such as 0xE9 would be negative and index HexDigits out of
        // range; unsigned, it gives %E9.
        const auto c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c) || c == '/') {
            out += byte;
        } else {
            out += '%';
            out += HexDigits[c >> 4];
            out += HexDigits[c & 0xF];
        }
    }
}

void AppendSeparator(std::string& path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
}

} // namespace

JsonListing::JsonListing(Sink sink)
    : m_sink(std::move(sink))
{
    m_block.reserve(BlockSize + 4096);
    m_block += "[";
}

// The separator after the previous element of the same array, the
// indentation of tree -J (two blanks a level), and the element's type.
void JsonListing::startElement(std::string_view type)
{
    // The flag belongs to the array that receives the element, so this must run before a new
    // folder is pushed on m_open. With one folder open, the element is indented by 2 * (1 + 1) = 4
    // blanks.
    bool& hasElements = m_open.empty() ? m_topHasElements : m_open.back().hasContents;
    m_block += hasElements ? ",\n" : "\n";
    hasElements = true;
    m_block.append(2 * (m_open.size() + 1), ' ');
    m_block += "{\"type\":\"";
    m_block += type;
    m_block += '"';
}

void JsonListing::appendName(std::string_view name, bool& valid)
{
    m_block += ",\"name\":\"";
    valid = AppendJsonText(m_block, name);
    m_block += '"';
    if (!valid) {
        m_block += ",\"name_bytes\":\"";
        AppendPercentEncoded(m_block, name);
        m_block += '"';
    }
}

// The path as text, and its raw bytes (the folder's, then the name's) where
// it is not valid UTF-8.
void JsonListing::appendPath(std::string_view pathText, bool valid, std::string_view rawFolder, std::string_view rawName)
{
    m_block += ",\"path\":\"";
    m_block += pathText;
    m_block += '"';
    if (valid)
        return;
    m_block += ",\"path_bytes\":\"";
    // rawName is empty when a folder writes its own path: rawFolder is then already complete and
    // gets no separator.
    std::string raw(rawFolder);
    if (!rawName.empty()) {
        AppendSeparator(raw);
        raw += rawName;
    }
    AppendPercentEncoded(m_block, raw);
    m_block += '"';
}

void JsonListing::beginFolder(std::string_view name, std::string_view path)
{
    startElement("directory");
    bool validName = true;
    appendName(name, validName);

    OpenFolder folder;
    if (m_open.empty()) {
        folder.rawPath = path;
        folder.validPath = AppendJsonText(folder.pathText, path);
    } else {
        const OpenFolder& parent = m_open.back();
        folder.rawPath = parent.rawPath;
        AppendSeparator(folder.rawPath);
        folder.rawPath += name;
        // The parent's pathText is already escaped, so only the name goes through
        // AppendJsonText(); escaping the whole again would double its backslashes.
        folder.pathText = parent.pathText;
        AppendSeparator(folder.pathText);
        AppendJsonText(folder.pathText, name);
        // One invalid name makes the path of everything below it invalid too, so each entry there
        // gets path_bytes.
        folder.validPath = parent.validPath && validName;
    }
    appendPath(folder.pathText, folder.validPath, folder.rawPath, {});
    m_block += ",\"contents\":[";
    m_open.push_back(std::move(folder));
    ++m_folders;
}

void JsonListing::appendMemberOfOpenFolder(std::string_view name)
{
    bool validName = true;
    appendName(name, validName);

    static const OpenFolder none;
    const OpenFolder& folder = m_open.empty() ? none : m_open.back();
    m_path = folder.pathText;
    AppendSeparator(m_path);
    AppendJsonText(m_path, name);
    appendPath(m_path, folder.validPath && validName, folder.rawPath, name);
}

void JsonListing::addUnopenedFolder(std::string_view name, std::string_view error)
{
    startElement("directory");
    appendMemberOfOpenFolder(name);
    m_block += ",\"error\":\"";
    AppendJsonText(m_block, error);
    // The element is closed at once and never enters m_open, so no endFolder() belongs to it.
    m_block += "\",\"contents\":[]}";
    ++m_folders;
    passOnFullBlock();
}

void JsonListing::addFile(std::string_view name, std::uint64_t size, std::int64_t modifiedSeconds)
{
    startElement("file");
    appendMemberOfOpenFolder(name);

    m_block += ",\"size\":";
    m_block += std::to_string(size);
    // A file of a listing that gave no time has none here either.
    if (modifiedSeconds != UnknownTime) {
        m_block += ",\"time\":\"";
        m_block += m_times.text(modifiedSeconds);
        m_block += '"';
    }
    m_block += '}';
    ++m_files;
    passOnFullBlock();
}

void JsonListing::endFolder()
{
    if (m_open.empty())
        return;
    // Read before the pop destroys the entry. An empty folder ends as [] on one line; otherwise
    // the bracket goes on its own line, at the indentation startElement() gave the folder, since
    // the depth is the same again after the pop.
    const bool hadContents = m_open.back().hasContents;
    m_open.pop_back();
    if (hadContents) {
        m_block += '\n';
        m_block.append(2 * (m_open.size() + 1), ' ');
    }
    m_block += "]}";
    passOnFullBlock();
}

void JsonListing::finish(std::span<const Count> leftOut)
{
    if (m_finished)
        return;
    while (!m_open.empty())
        endFolder();
    startElement("report");
    m_block += ",\"directories\":" + std::to_string(m_folders) + ",\"files\":" + std::to_string(m_files);
    if (!leftOut.empty()) {
        m_block += ",\"left_out\":{";
        // The first count is told by its address, so only later ones get a comma: {"a":1,"b":2}.
        for (const Count& count : leftOut)
            m_block += (&count == leftOut.data() ? "\"" : ",\"") + std::string(count.name) + "\":" + std::to_string(count.value);
        m_block += '}';
    }
    m_block += "}\n]\n";
    m_finished = true;
    m_sink(m_block);
    m_block.clear();
}

void JsonListing::passOnFullBlock()
{
    if (m_block.size() < BlockSize)
        return;
    // The view points into m_block, which is cleared next, so the sink must use or copy the bytes
    // before it returns.
    m_sink(m_block);
    m_block.clear();
}

} // namespace corvasel
