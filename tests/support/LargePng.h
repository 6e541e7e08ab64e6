#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// A real PNG of that size that stays small to send: 1-bit greyscale, all black, its rows
// compressed with zlib (20000 x 20000 pixels take some 50 KB). Decoded, it is as large as any
// other picture of its size.
std::string makeCompressedPng(std::uint32_t width, std::uint32_t height);

}  // namespace testsupport
