#include "CurrentPartsScript.h"

#include "PageInPlace.h"
#include "PartFolderNames.h"

#include "base/FileHandle.h"
#include "output/files/OutputFolder.h"
#include "output/files/ReplacementFile.h"
#include "output/page/Big5.h"
#include "output/page/Escaping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvasel {

namespace {

// Far more than any script this class writes: a longer file is not one.
constexpr std::size_t ReadLimit = 1u << 16;

} // namespace

CurrentPartsScript::CurrentPartsScript(const OutputFolder& folder, std::string_view pageBase, std::string pageName)
    : m_folder(folder)
    , m_name(CurrentPartsScriptName(pageBase))
    , m_pageName(std::move(pageName))
{
}

std::string CurrentPartsScript::Text(const std::string& partsFolder)
{
    // The folder as the page's PARTSFOLDER setting has it, so that the page
    // compares the two as they stand.
    std::string text = "treeCurrentParts(\"";
    AppendLinkLiteral(text, partsFolder + "/");
    text += "\")\r\n";
    return EncodeBig5(text);
}

// Whether the script at the name holds text already; false where it cannot
// be read, so that it is written anew.
bool CurrentPartsScript::says(const std::string& text) const
{
    const FileHandle file(RetryInterrupted(
        m_folder.stopCheck(), [&] { return ::openat(m_folder.fd(), m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) != text.size()
        || text.size() > ReadLimit)
        return false;
    std::string held(text.size(), '\0');
    const ssize_t n = RetryInterrupted(m_folder.stopCheck(), [&] { return ::pread(file.get(), held.data(), held.size(), 0); });
    return n == static_cast<ssize_t>(held.size()) && held == text;
}

void CurrentPartsScript::name(const std::string& partsFolder) const
{
    const std::string text = Text(partsFolder);
    if (says(text))
        return;
    ReplacementFile script(m_folder, m_name);
    // As private as the page, whose name it tells.
    struct stat page {};
    if (::fstatat(m_folder.fd(), m_pageName.c_str(), &page, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(page.st_mode))
        script.keepAttributesOf(page);
    script.commit(text);
    m_folder.sync();
}

void CurrentPartsScript::remove() const
{
    if (::unlinkat(m_folder.fd(), m_name.c_str(), 0) != 0) {
        if (errno == ENOENT)
            return;
        FailWith(errno, "cannot remove " + m_folder.pathOf(m_name));
    }
    // Gone for good before any folder it may name goes.
    m_folder.sync();
}

void CurrentPartsScript::follow(const PageInPlace& inPlace) const
{
    if (inPlace.partsFolder)
        name(*inPlace.partsFolder);
    else
        remove();
}

} // namespace corvasel
