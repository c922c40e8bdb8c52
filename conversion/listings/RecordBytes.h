#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace corvasel {

// A number as it stands in a listing's temporary files: its bytes in this
// machine's order, as only this run reads them back.
template<typename Number> void PutNumber(std::string& out, Number value)
{
    char bytes[sizeof(Number)];
    std::memcpy(bytes, &value, sizeof(Number));
    out.append(bytes, sizeof(Number));
}

// The number at bytes[at]; the caller has made sure that it is all there.
template<typename Number> Number NumberAt(std::string_view bytes, std::size_t at)
{
    Number value;
    std::memcpy(&value, bytes.data() + at, sizeof(Number));
    return value;
}

} // namespace corvasel
