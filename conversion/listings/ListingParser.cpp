#include "ListingParser.h"

#include "BadListing.h"
#include "FlatEntrySorter.h"
#include "JsonReader.h"
#include "ListingStore.h"
#include "ListingTime.h"
#include "TreeBuildQueue.h"
#include "base/HexDigit.h"
#include "base/UnknownTime.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace corvasel {

namespace {

using Token = JsonReader::Token;

// A name a folder can hold: no "/" (which would lead elsewhere), not "."
// or "..", no NUL; anything else is a name some file system allows.
bool IsFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string Shown(std::string_view text) { return "'" + std::string(text.substr(0, 200)) + "'"; }

std::string LastPart(std::string path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path.substr(path.rfind('/') + 1);
}

std::string FileStem(const std::string& listingName)
{
    if (listingName == "-")
        return "listing";
    std::string stem = LastPart(listingName);
    if (stem.ends_with(".json") && stem.size() > 5)
        stem.resize(stem.size() - 5);
    return IsFileName(stem) ? stem : "listing";
}

// name_bytes: the exact bytes of a name that is not UTF-8.
std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            return std::nullopt;
        bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    return bytes;
}

// The members the formats give, told apart by length first: a listing
// names one or more for each entry.
enum class Member { Other, Type, Name, NameBytes, LowerPath, Size, Time, Error, Contents, Path, RcloneSize, ModTime, IsDir };

Member MemberOf(std::string_view key)
{
    switch (key.size()) {
    case 4:
        if (key == "type")
            return Member::Type;
        if (key == "name")
            return Member::Name;
        if (key == "path")
            return Member::LowerPath;
        if (key == "size")
            return Member::Size;
        if (key == "time")
            return Member::Time;
        if (key == "Path")
            return Member::Path;
        if (key == "Size")
            return Member::RcloneSize;
        return Member::Other;
    case 5:
        if (key == "error")
            return Member::Error;
        return key == "IsDir" ? Member::IsDir : Member::Other;
    case 7: return key == "ModTime" ? Member::ModTime : Member::Other;
    case 8: return key == "contents" ? Member::Contents : Member::Other;
    case 10: return key == "name_bytes" ? Member::NameBytes : Member::Other;
    default: return Member::Other;
    }
}

using Lexed = LexedTokens::Token::Kind;

bool Failed(PreparedObject& out, std::string problem, std::uint32_t at)
{
    out.kind = PreparedObject::Kind::Bad;
    out.problem = std::move(problem);
    out.problemAt = at;
    return true;
}

// A size as sizeValue() reads it; false where it fails (out says so).
bool PreparedSize(const FlatMember& member, std::uint64_t& size, PreparedObject& out)
{
    size = 0;
    if (member.kind == static_cast<std::uint8_t>(Lexed::Null))
        return true;
    if (member.kind != static_cast<std::uint8_t>(Lexed::Number))
        return !Failed(out, "a size that is no number", member.at);
    if (member.text.starts_with('-'))
        return true;
    const auto [end, error] = std::from_chars(member.text.data(), member.text.data() + member.text.size(), size);
    if (error != std::errc() || end != member.text.data() + member.text.size())
        return !Failed(out, "a size that is no whole number of bytes: " + std::string(member.text), member.at);
    return true;
}

// A time as timeValue() reads it; false where it fails (out says so).
bool PreparedTime(const FlatMember& member, std::time_t now, PreparedObject& out)
{
    if (member.kind != static_cast<std::uint8_t>(Lexed::String))
        return !Failed(out, "\"time\" is no string", member.at);
    if (member.text.empty())
        return true;
    const std::optional<std::int64_t> seconds = ParseListingTime(member.text, now);
    if (!seconds)
        return !Failed(out, "a time in a form not read (ISO 8601, or tree -D's own): " + Shown(member.text), member.at);
    out.modified = *seconds;
    out.timeKnown = true;
    return true;
}

bool IsString(const FlatMember& member) { return member.kind == static_cast<std::uint8_t>(Lexed::String); }

// A file of tree -J's or corvasel's below the top, as parseNestedEntry()
// and endNestedEntry() read it; the rest is left to them.
bool PrepareNestedFile(const std::vector<FlatMember>& members, std::time_t now, PreparedObject& out)
{
    std::optional<std::string_view> type;
    std::optional<std::string> name;
    out.modified = UnknownTime;
    for (const FlatMember& member : members) {
        switch (MemberOf(member.name)) {
        case Member::Type:
            if (!IsString(member))
                return Failed(out, "\"type\" is no string", member.at);
            type = member.text;
            break;
        case Member::Name:
            if (!IsString(member))
                return Failed(out, "\"name\" is no string", member.at);
            if (!name)
                name = std::string(member.text);
            break;
        case Member::NameBytes: {
            if (!IsString(member))
                return Failed(out, "\"name_bytes\" is no string", member.at);
            std::optional<std::string> bytes = PercentDecoded(member.text);
            if (!bytes)
                return Failed(out, "\"name_bytes\" that is not percent-encoded", member.at);
            name = std::move(bytes);
            break;
        }
        case Member::Size:
            if (!PreparedSize(member, out.size, out))
                return true;
            break;
        case Member::Time:
            if (!PreparedTime(member, now, out))
                return true;
            break;
        case Member::Error:
            if (!IsString(member))
                return Failed(out, "\"error\" is no string", member.at);
            break;
        case Member::Contents: return Failed(out, "\"contents\" that is no array", member.at);
        default: break;
        }
    }
    if (!type || *type == "directory")
        return false; // what a folder, or an entry without a type, means depends on where it is
    if (*type != "file" && *type != "link")
        return true; // skipped
    if (!name)
        return Failed(out, "an entry without a \"name\"", 0);
    if (!IsFileName(*name))
        return Failed(out, "a name that is no file name: " + Shown(*name), 0);
    out.kind = PreparedObject::Kind::File;
    out.name = std::move(*name);
    return true;
}

// An entry of rclone's, as rcloneEntry() reads it, its place at its first member.
bool PrepareRcloneEntry(const std::vector<FlatMember>& members, std::time_t now, PreparedObject& out)
{
    std::optional<std::string_view> path;
    out.modified = UnknownTime;
    for (const FlatMember& member : members) {
        switch (MemberOf(member.name)) {
        case Member::Path:
            if (!IsString(member))
                return Failed(out, "\"Path\" is no string", member.at);
            path = member.text;
            break;
        case Member::RcloneSize:
            if (!PreparedSize(member, out.size, out))
                return true;
            break;
        case Member::ModTime:
            if (!PreparedTime(member, now, out))
                return true;
            break;
        case Member::IsDir:
            if (member.kind != static_cast<std::uint8_t>(Lexed::True) && member.kind != static_cast<std::uint8_t>(Lexed::False))
                return Failed(out, "\"IsDir\" that is neither true nor false", member.at);
            out.isFolder = member.kind == static_cast<std::uint8_t>(Lexed::True);
            break;
        default: break;
        }
    }
    if (!path)
        return Failed(out, "an entry without a \"Path\"", 1);
    for (std::size_t start = 0; start <= path->size();) {
        const std::size_t end = std::min(path->find('/', start), path->size());
        if (!IsFileName(path->substr(start, end - start)))
            return Failed(out, "a \"Path\" that is no path below the listing's top: " + Shown(*path), 1);
        start = end + 1;
    }
    const std::size_t slash = path->rfind('/');
    out.kind = PreparedObject::Kind::FlatEntry;
    out.folder = slash == std::string_view::npos ? std::string() : std::string(path->substr(0, slash));
    std::replace(out.folder.begin(), out.folder.end(), '/', '\0');
    out.name = std::string(slash == std::string_view::npos ? *path : path->substr(slash + 1));
    if (out.isFolder)
        out.size = 0;
    return true;
}

class Parser {
public:
    Parser(int fd, const std::string& name, ListingStore& store, std::time_t now, std::size_t sortBudget, const std::function<bool()>& stop)
        : m_json(fd, name, stop, {{"time", "ModTime"}, [now](std::string_view text) { return ParseListingTime(text, now); }})
        , m_builder(store, stop)
        , m_now(now)
        , m_sortBudget(sortBudget)
    {
    }

    ParsedListing parse(const std::string& label);

private:
    // One entry of tree -J's or corvasel's shape, as far as it was read.
    struct Entry {
        std::optional<std::string> type;
        std::optional<std::string> name;
        std::optional<std::string> error;
        std::uint64_t size = 0;
        std::int64_t modified = UnknownTime;
        bool timeKnown = false;
        bool entered = false;
        bool hadContents = false;
        std::uint64_t line = 0, byte = 0; // of its "{"
    };

    Token firstToken();
    void parseNested(Token first);
    void parseNestedEntry(bool top);
    void nestedMember(Entry& entry, Member member, bool top);
    void enterNestedFolder(Entry& entry, bool top);
    void endNestedEntry(Entry& entry, bool top);
    void parseRclone();
    void rcloneEntry(FlatEntrySorter& sorter, Token first);
    void buildFromSorted(FlatEntrySorter& sorter);
    void addSorted(const FlatEntry& entry);

    std::string stringValue(const char* member);
    std::uint64_t sizeValue();
    void timeValue(Entry& entry);
    std::string checkedName(std::string name, bool top, const Entry& entry);

    JsonReader m_json;
    TreeBuildQueue m_builder;
    std::time_t m_now;
    std::size_t m_sortBudget;
    ParsedListing m_result;
    std::optional<std::string> m_firstTopName; // as the listing spells it
};

std::string Parser::stringValue(const char* member)
{
    const Token token = m_json.next();
    if (token != Token::String)
        m_json.fail(std::string("\"") + member + "\" is no string");
    return m_json.text();
}

std::uint64_t Parser::sizeValue()
{
    const Token token = m_json.next();
    if (token == Token::Null)
        return 0;
    if (token != Token::Number)
        m_json.fail("a size that is no number");
    const std::string& text = m_json.text();
    if (text.starts_with('-'))
        return 0; // rclone's for a size it does not know
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size())
        m_json.fail("a size that is no whole number of bytes: " + text);
    return size;
}

void Parser::timeValue(Entry& entry)
{
    if (m_json.next() != Token::String)
        m_json.fail("\"time\" is no string");
    const std::string& text = m_json.text();
    if (text.empty())
        return; // rclone's --no-modtime
    std::optional<std::int64_t> seconds;
    switch (m_json.workedOutTime()) {
    case LexedTokens::Token::Time::Seconds: seconds = m_json.workedOutSeconds(); break;
    case LexedTokens::Token::Time::NoTime: break;
    case LexedTokens::Token::Time::NotWorkedOut: seconds = ParseListingTime(text, m_now); break;
    }
    if (!seconds)
        m_json.fail("a time in a form not read (ISO 8601, or tree -D's own): " + Shown(text));
    entry.modified = *seconds;
    entry.timeKnown = true;
}

// A top folder's name may be the path it was listed by ("/srv/files", "."):
// it goes by its last part, or by the listing's name.
std::string Parser::checkedName(std::string name, bool top, const Entry& entry)
{
    if (top) {
        if (!m_firstTopName)
            m_firstTopName = name;
        name = LastPart(name);
        return IsFileName(name) ? name : FileStem(m_json.name());
    }
    if (!IsFileName(name))
        throw BadListing(m_json.name(), entry.line, entry.byte, "a name that is no file name: " + Shown(name));
    return name;
}

// The first element tells the format; until it has, nothing is taken.
Token Parser::firstToken()
{
    try {
        if (m_json.next() != Token::BeginArray)
            m_json.fail("no listing: it does not begin with '['", true);
        const Token first = m_json.next();
        if (first != Token::BeginObject && first != Token::EndArray)
            m_json.fail("no listing: its first element is no object", true);
        return first;
    } catch (const BadListing& error) {
        if (error.atStart())
            throw;
        throw BadListing(m_json.name(), m_json.line(), m_json.byte(), "no listing: it is not JSON", true);
    }
}

ParsedListing Parser::parse(const std::string& label)
{
    const Token first = firstToken();
    m_builder.enterRoot();
    if (first == Token::EndArray) {
        m_result.format = ParsedListing::Format::Rclone;
        if (m_json.next() != Token::End)
            m_json.fail("more text after the end of the listing");
    } else {
        Token token = m_json.next();
        if (token != Token::Key)
            m_json.fail("no listing: its first element is empty", true);
        const std::string key = m_json.text();
        if (key == "type") {
            m_json.prepareObjects(
                [now = m_now](const std::vector<FlatMember>& members, PreparedObject& out) { return PrepareNestedFile(members, now, out); });
            parseNested(token);
        } else if (key == "Path" || key == "Name" || key == "Size" || key == "ModTime" || key == "IsDir" || key == "MimeType" || key == "ID") {
            m_result.format = ParsedListing::Format::Rclone;
            m_json.prepareObjects(
                [now = m_now](const std::vector<FlatMember>& members, PreparedObject& out) { return PrepareRcloneEntry(members, now, out); });
            parseRclone();
        } else {
            m_json.fail("no listing of corvasel --json, tree -J or rclone lsjson -R: its first element begins with " + Shown(key), true);
        }
    }
    const TreeBuilder::Top top = m_builder.finish(m_result.format != ParsedListing::Format::Rclone);
    m_result.top = top.place;
    m_result.files = m_builder.files();
    m_result.folders = m_builder.folders();
    if (!label.empty())
        m_result.caption = label;
    else if (!top.name.empty())
        m_result.caption = top.name;
    else
        m_result.caption = FileStem(m_json.name());
    if (top.name.empty())
        m_result.shownPath = m_result.caption; // a folder the listing made up
    else if (m_result.shownPath.empty())
        m_result.shownPath = m_firstTopName ? *m_firstTopName : m_result.caption;
    return m_result;
}

// tree -J's and corvasel's: [ {top folder}, ..., {"type":"report",...} ].
// The first element's first key has been read.
void Parser::parseNested(Token first)
{
    static_cast<void>(first);
    // The first element's "type" is read here, the rest as any entry's.
    Entry entry;
    entry.type = stringValue("type");
    for (Token token = m_json.next(); token != Token::EndObject; token = m_json.next())
        nestedMember(entry, MemberOf(m_json.text()), true);
    endNestedEntry(entry, true);
    for (Token token = m_json.next(); token != Token::EndArray; token = m_json.next()) {
        if (token != Token::BeginObject)
            m_json.fail("an element of the listing that is no object");
        parseNestedEntry(true);
    }
    if (m_json.next() != Token::End)
        m_json.fail("more text after the end of the listing");
}

void Parser::parseNestedEntry(bool top)
{
    Entry entry;
    entry.line = m_json.line();
    entry.byte = m_json.byte();
    for (Token token = m_json.next(); token != Token::EndObject; token = m_json.next())
        nestedMember(entry, MemberOf(m_json.text()), top);
    endNestedEntry(entry, top);
}

void Parser::nestedMember(Entry& entry, Member member, bool top)
{
    switch (member) {
    case Member::Type: entry.type = stringValue("type"); return;
    case Member::Name:
        if (!entry.name)
            entry.name = stringValue("name");
        else
            stringValue("name");
        return;
    case Member::NameBytes: {
        const std::optional<std::string> bytes = PercentDecoded(stringValue("name_bytes"));
        if (!bytes)
            m_json.fail("\"name_bytes\" that is not percent-encoded");
        entry.name = *bytes;
        return;
    }
    case Member::LowerPath:
        if (!top)
            break;
        m_result.format = ParsedListing::Format::Corvasel;
        if (m_result.shownPath.empty())
            m_result.shownPath = stringValue("path");
        else
            stringValue("path");
        return;
    case Member::Size: entry.size = sizeValue(); return;
    case Member::Time: timeValue(entry); return;
    case Member::Error: entry.error = stringValue("error"); return;
    case Member::Contents: enterNestedFolder(entry, top); return;
    default: break;
    }
    m_json.skipValue(m_json.next());
}

// A folder's entries are met as they come; only a folder's own are listed.
void Parser::enterNestedFolder(Entry& entry, bool top)
{
    const Token token = m_json.next();
    if (token != Token::BeginArray)
        m_json.fail("\"contents\" that is no array");
    entry.hadContents = true;
    if (entry.type != "directory" || entry.error) {
        m_json.skipValue(token);
        return;
    }
    if (!entry.name)
        m_json.fail("a folder's \"contents\" before its \"name\"");
    m_builder.enterFolder(checkedName(*entry.name, top, entry));
    entry.entered = true;
    for (Token element = m_json.next(); element != Token::EndArray; element = m_json.next()) {
        if (element != Token::BeginObject)
            m_json.fail("an entry that is no object");
        if (PreparedObject* const file = m_json.takePrepared()) {
            if (file->kind == PreparedObject::Kind::File)
                m_builder.addFile(std::move(file->name), file->size, file->modified, file->timeKnown);
            continue;
        }
        parseNestedEntry(false);
    }
}

void Parser::endNestedEntry(Entry& entry, bool top)
{
    if (!entry.type) {
        // tree -J's word for the folder it could not open, among its contents.
        if (entry.error && !top && m_builder.openFolders() > 1)
            m_builder.markUnopened(*entry.error);
        return;
    }
    const std::string& type = *entry.type;
    const bool listed = type == "directory" || type == "file" || (type == "link" && !entry.hadContents);
    if (!listed)
        return; // a report; a link to a folder, which a walk leaves out too; a device or a pipe, which no server serves
    if (!entry.name)
        throw BadListing(m_json.name(), entry.line, entry.byte, "an entry without a \"name\"");
    if (type != "directory") {
        m_builder.addFile(checkedName(*entry.name, false, entry), entry.size, entry.modified, entry.timeKnown);
        return;
    }
    if (entry.entered) {
        if (entry.error)
            m_builder.markUnopened(*entry.error);
        m_builder.leaveFolder();
    } else if (entry.error) {
        m_builder.addUnopened(checkedName(*entry.name, top, entry), *entry.error);
    } else {
        m_builder.enterFolder(checkedName(*entry.name, top, entry));
        m_builder.leaveFolder();
    }
}

// rclone lsjson -R's: [ {"Path":…,"Name":…,"Size":…,"ModTime":…,"IsDir":…}, … ]
// in an order of its own, sorted on the disk by folder.
void Parser::parseRclone()
{
    FlatEntrySorter sorter(m_sortBudget);
    rcloneEntry(sorter, Token::Key);
    for (Token token = m_json.next(); token != Token::EndArray; token = m_json.next()) {
        if (token != Token::BeginObject)
            m_json.fail("an element of the listing that is no object");
        if (PreparedObject* const entry = m_json.takePrepared()) {
            sorter.add({std::move(entry->folder), std::move(entry->name), entry->isFolder, entry->size, entry->modified, entry->timeKnown});
            continue;
        }
        rcloneEntry(sorter, m_json.next());
    }
    if (m_json.next() != Token::End)
        m_json.fail("more text after the end of the listing");
    buildFromSorted(sorter);
}

// Reads one entry from its first member's name on (or the end of an empty object).
void Parser::rcloneEntry(FlatEntrySorter& sorter, Token first)
{
    std::optional<std::string> path;
    Entry figures;
    bool isFolder = false;
    const std::uint64_t line = m_json.line(), byte = m_json.byte();
    for (Token token = first; token != Token::EndObject; token = m_json.next()) {
        if (token != Token::Key)
            m_json.fail("expected a member");
        const Member member = MemberOf(m_json.text());
        if (member == Member::Path) {
            path = stringValue("Path");
        } else if (member == Member::RcloneSize) {
            figures.size = sizeValue();
        } else if (member == Member::ModTime) {
            timeValue(figures);
        } else if (member == Member::IsDir) {
            const Token value = m_json.next();
            if (value != Token::True && value != Token::False)
                m_json.fail("\"IsDir\" that is neither true nor false");
            isFolder = value == Token::True;
        } else {
            m_json.skipValue(m_json.next());
        }
    }
    if (!path)
        throw BadListing(m_json.name(), line, byte, "an entry without a \"Path\"");
    const std::size_t slash = path->rfind('/');
    FlatEntry entry;
    entry.folder = slash == std::string::npos ? std::string() : path->substr(0, slash);
    std::replace(entry.folder.begin(), entry.folder.end(), '/', '\0');
    entry.name = slash == std::string::npos ? *path : path->substr(slash + 1);
    for (std::size_t start = 0; start <= path->size();) {
        const std::size_t end = std::min(path->find('/', start), path->size());
        if (!IsFileName(std::string_view(*path).substr(start, end - start)))
            throw BadListing(m_json.name(), line, byte, "a \"Path\" that is no path below the listing's top: " + Shown(*path));
        start = end + 1;
    }
    entry.isFolder = isFolder;
    entry.size = isFolder ? 0 : figures.size;
    entry.modified = figures.modified;
    entry.timeKnown = figures.timeKnown;
    sorter.add(std::move(entry));
}

void Parser::buildFromSorted(FlatEntrySorter& sorter)
{
    std::vector<std::string> open; // the folders entered below the top
    std::string entered;           // their path, as FlatEntry gives it
    std::vector<std::string_view> parts;
    sorter.drain([&](const FlatEntry& entry) {
        // A folder's entries come one after another: its path is taken apart once.
        if (!open.empty() && entry.folder == entered) {
            addSorted(entry);
            return;
        }
        parts.clear();
        for (std::size_t start = 0; !entry.folder.empty() && start <= entry.folder.size();) {
            const std::size_t end = std::min(entry.folder.find('\0', start), entry.folder.size());
            parts.push_back(std::string_view(entry.folder).substr(start, end - start));
            start = end + 1;
        }
        std::size_t common = 0;
        while (common < open.size() && common < parts.size() && open[common] == parts[common])
            ++common;
        for (; open.size() > common; open.pop_back())
            m_builder.leaveFolder();
        for (; open.size() < parts.size(); open.emplace_back(parts[open.size()]))
            m_builder.enterFolder(std::string(parts[open.size()]));
        entered = entry.folder;
        addSorted(entry);
    });
}

void Parser::addSorted(const FlatEntry& entry)
{
    if (entry.isFolder)
        m_builder.declareFolder(entry.name);
    else
        m_builder.addFile(entry.name, entry.size, entry.modified, entry.timeKnown);
}

} // namespace

ParsedListing ParseListing(int fd, const std::string& name, const std::string& label, ListingStore& store, std::time_t now, std::size_t sortBudget,
                           const std::function<bool()>& stop)
{
    Parser parser(fd, name, store, now, sortBudget, stop);
    return parser.parse(label);
}

} // namespace corvasel
