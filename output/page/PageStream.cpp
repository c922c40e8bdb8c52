/*
 * Gathers encoded text in a block that append() writes to the page once full and finish() flushes
 * before the commit.
 */
#include "PageStream.h"

#include "Big5.h"
#include "output/files/PageFile.h"

namespace corvasel {

PageStream::PageStream(PageFile& page)
    : m_page(page)
{
    // The extra quarter is room for the piece that carries the block past BlockSize.
    m_block.reserve(BlockSize + BlockSize / 4);
}

void PageStream::append(std::string_view utf8)
{
    AppendBig5(m_block, utf8);
    if (m_block.size() >= BlockSize) {
        m_page.append(m_block);
        m_block.clear();
    }
}

void PageStream::finish()
{
    m_page.append(m_block);
    m_block.clear();
    m_page.commit();
}

} // namespace corvasel
