// One record's two channel values as a 4-byte frame of 16-bit samples.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>

inline constexpr float FULL_SCALE = 32767.0f;
// The sample for every value without a representable result.
inline constexpr std::int16_t OUT_OF_RANGE_SAMPLE = -32768;

using Frame = std::array<unsigned char, 4>;

namespace frame_detail {
// Adding and taking away 1.5 * 2^52 leaves a double below 2^51 rounded to an
// integer by the current rounding mode, which the process sets to nearest
// with ties to even. Where intermediates are carried wider (x87) the sum is
// not rounded to double, so the library call does the rounding instead.
inline double roundToNearestEven(double value) {
    if constexpr (FLT_EVAL_METHOD == 0) {
        constexpr double SHIFT = 6755399441055744.0;
        return (value + SHIFT) - SHIFT;
    } else {
        return std::nearbyint(value);
    }
}
} // namespace frame_detail

// Called twice per record, so it lives here to be inlined.
inline std::int16_t encodeChannel(float value) {
    // Both factors fit in 24 and 15 bits, so the double product is exact and
    // never rounded to single precision on the way.
    const double product = static_cast<double>(value) * static_cast<double>(FULL_SCALE);
    // NaN fails both comparisons; the bounds are the halfway points that
    // still round into range (-32768.5 ties to the even -32768).
    if (!(product >= -32768.5 && product < 32767.5)) return OUT_OF_RANGE_SAMPLE;
    return static_cast<std::int16_t>(frame_detail::roundToNearestEven(product));
}

// First channel low byte, high byte, then the second channel likewise.
inline Frame encodeFrame(float first, float second) {
    const auto a = static_cast<std::uint16_t>(encodeChannel(first));
    const auto b = static_cast<std::uint16_t>(encodeChannel(second));
    return {static_cast<unsigned char>(a & 0xFF), static_cast<unsigned char>(a >> 8),
            static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(b >> 8)};
}
