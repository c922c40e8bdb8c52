#pragma once

#include "Glyphs.h"

#include <string>
#include <string_view>

namespace corvasel {

class OutputFolder;

// An uncompressed 24-bit Windows bitmap of the picture.
std::string EncodeBmp(const Picture& picture);

// Writes the BMP file into the folder, replacing whatever stands at the name
// (see ReplacementFile); throws std::system_error or Stopped.
void WriteBmpFile(const OutputFolder& folder, std::string_view name, const Picture& picture);

} // namespace corvasel
