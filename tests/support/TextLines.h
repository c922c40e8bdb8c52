#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace corvasel::test {

// The lines of a text, each without its "\n".
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace corvasel::test
