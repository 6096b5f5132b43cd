#include "frame.h"

#include <cmath>

std::int16_t encodeChannel(float value) {
    // Both factors fit in 24 and 15 bits, so the double product is exact and
    // never rounded to single precision on the way.
    const double product = static_cast<double>(value) * static_cast<double>(FULL_SCALE);
    // NaN fails both comparisons; the bounds are the halfway points that
    // still round into range (-32768.5 ties to the even -32768).
    if (!(product >= -32768.5 && product < 32767.5)) return OUT_OF_RANGE_SAMPLE;
    // Round to nearest, ties to even, without relying on the rounding mode or
    // on the precision the intermediate results are carried in.
    const double whole = std::trunc(product);
    const double fraction = product - whole; // exact: both lie within 2^16
    auto sample = static_cast<std::int32_t>(whole);
    const double distance = std::fabs(fraction);
    if (distance > 0.5 || (distance == 0.5 && (sample & 1) != 0)) sample += fraction > 0 ? 1 : -1;
    return static_cast<std::int16_t>(sample);
}

Frame encodeFrame(float first, float second) {
    const auto a = static_cast<std::uint16_t>(encodeChannel(first));
    const auto b = static_cast<std::uint16_t>(encodeChannel(second));
    return {static_cast<unsigned char>(a & 0xFF), static_cast<unsigned char>(a >> 8),
            static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(b >> 8)};
}
