// Writes bytes as the body of a C++ array initialiser, 20 to a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

inline void writeByteArray(std::ostream& out, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    out << static_cast<unsigned>(data[i]) << ',';
    if (i % 20 == 19) out << '\n';
  }
}
