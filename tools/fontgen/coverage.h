// The characters the compiled-in fonts hold beside the KS X 1001 Hangul
// syllables, as inclusive ranges: fontgen renders them, and the font tests
// check that every one of them is there.
#pragma once

#include <stdint.h>

#include <vector>

namespace fontcoverage {

constexpr uint32_t RANGES[][2] = {
    {0x09, 0x0A},   {0x0C, 0x0D},     {0x20, 0x7E},     {0xA0, 0x17F},    {0x400, 0x463},
    {0x200B, 0x200B}, {0x2018, 0x201F}, {0x2039, 0x2039}, {0x2040, 0x2040},
};

// Appends every character of the ranges, in order.
inline void AppendRanges(std::vector<uint32_t>& v) {
  for (const auto& r : RANGES)
    for (uint32_t c = r[0]; c <= r[1]; ++c) v.push_back(c);
}

}  // namespace fontcoverage
