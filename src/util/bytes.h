// Copies of the few bytes that make up most pieces of a list line (a colour
// code, a name, a cell), done in place of a call into the C library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void CopyBytes(char* to, const char* from, size_t n) {
  // Two fixed-size copies that overlap cover any length between the size and
  // twice the size, without touching a byte outside either range.
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 16 && n <= 32) {  // a whole cell
    uint64_t head[2], tail[2];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + n - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + n - 16, tail, 16);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}
