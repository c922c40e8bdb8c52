#pragma once

#include "Glyphs.h"

#include <string>

namespace corvasel {

// An uncompressed 24-bit Windows bitmap of the picture.
std::string EncodeBmp(const Picture& picture);

// Writes the BMP file, replacing any file of that name; throws std::system_error.
void WriteBmpFile(const std::string& path, const Picture& picture);

} // namespace corvasel
