// The positive fast-range arguments whose float the C library decides on every path, as tests/kernel_sine_exhaustive_test.cpp finds them.
#pragma once

#include <cstdint>

namespace testsupport {

// Bit patterns: +0, then those whose double lies in the band around a float
// rounding boundary. The emulated sample takes each of them with both signs.
inline constexpr std::uint32_t kSlowArguments[] = {0x0,        0x3a1285ff, 0x3dcf5597, 0x3ef32001, 0x3ef3830f,
                                                   0x3fa0fa4e, 0x401f2100, 0x42d44528, 0x4371ade3, 0x45a8abb3,
                                                   0x4605b1c7, 0x46199998, 0x47ae93a5, 0x4967cb9b, 0x497d25c7};

}  // namespace testsupport
