#include "BmpWriter.h"

#include "output/files/ReplacementFile.h"

#include <cstdint>

namespace corvasel {

namespace {

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string EncodeBmp(const Picture& picture)
{
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(picture.height);
    constexpr std::uint32_t headersSize = 14 + 40;

    std::string bmp;
    bmp.reserve(headersSize + imageSize);
    bmp += "BM";
    PutLittleEndian(bmp, headersSize + imageSize, 4);
    PutLittleEndian(bmp, 0, 4);           // reserved
    PutLittleEndian(bmp, headersSize, 4); // offset of the pixels
    PutLittleEndian(bmp, 40, 4);          // BITMAPINFOHEADER
    PutLittleEndian(bmp, static_cast<std::uint32_t>(picture.width), 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(picture.height), 4); // positive: bottom row first
    PutLittleEndian(bmp, 1, 2);                                          // planes
    PutLittleEndian(bmp, 24, 2);                                         // bits per pixel
    PutLittleEndian(bmp, 0, 4);                                          // no compression
    PutLittleEndian(bmp, imageSize, 4);
    PutLittleEndian(bmp, 2835, 4); // 72 dpi
    PutLittleEndian(bmp, 2835, 4);
    PutLittleEndian(bmp, 0, 4); // no palette
    PutLittleEndian(bmp, 0, 4);

    for (int y = picture.height - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < picture.width; ++x, written += 3) {
            const Rgb pixel = picture.at(x, y);
            bmp += static_cast<char>(pixel.b);
            bmp += static_cast<char>(pixel.g);
            bmp += static_cast<char>(pixel.r);
        }
        bmp.append(rowSize - written, '\0');
    }
    return bmp;
}

void WriteBmpFile(const OutputFolder& folder, std::string_view name, const Picture& picture)
{
    ReplacementFile file(folder, std::string(name));
    file.commit(EncodeBmp(picture));
}

} // namespace corvasel
