/*
 * Passes names on under a running number, raised before each folder begins and never lowered when
 * one ends, so no number is used twice.
 */
#include "NameIndexSink.h"

#include "output/parts/NameSink.h"

namespace corvasel {

NameIndexSink::NameIndexSink(NameSink& names)
    : m_names(names)
{
}

void NameIndexSink::beginFolder(const FolderBegun& folder) { m_names.beginFolder(++m_lastFolder, folder.leafName); }

void NameIndexSink::addFile(const FileListed& file) { m_names.addFile(file.name); }

void NameIndexSink::endFolder() { m_names.endFolder(); }

} // namespace corvasel
