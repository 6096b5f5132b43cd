// One record's two channel values as a 4-byte frame of 16-bit samples.
#pragma once

#include "platform/float_evaluation.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr float FULL_SCALE = 32767.0f;
// The sample for every value without a representable result.
inline constexpr std::int16_t OUT_OF_RANGE_SAMPLE = -32768;

using Frame = std::array<unsigned char, 4>;

namespace frame_detail {
// Adding and taking away 1.5 * 2^52 leaves a double below 2^51 rounded to an
// integer by the current rounding mode, which the process sets to nearest
// with ties to even.
inline constexpr double ROUNDING_SHIFT = 6755399441055744.0;

// Where intermediates are carried wider (x87) the sum is not rounded to
// double, so the library call does the rounding instead.
inline double roundToNearestEven(double value) {
    if constexpr (ROUNDS_ONCE) {
        return (value + ROUNDING_SHIFT) - ROUNDING_SHIFT;
    } else {
        return std::nearbyint(value);
    }
}

// Both factors fit in 24 and 15 bits, so the double product is exact and
// never rounded to single precision on the way.
inline double scaled(float value) {
    return static_cast<double>(value) * static_cast<double>(FULL_SCALE);
}

// The products that round to a sample lie from LOWEST_PRODUCT up to, but
// not including, PRODUCT_LIMIT: the halfway points that still round into
// range (-32768.5 ties to the even -32768).
inline constexpr double LOWEST_PRODUCT = -32768.5;
inline constexpr double PRODUCT_LIMIT = 32767.5;

// Whether a scaled value rounds to a sample. NaN fails both comparisons.
inline bool roundsToASample(double product) {
    return product >= LOWEST_PRODUCT && product < PRODUCT_LIMIT;
}

} // namespace frame_detail

// Called twice per record, so it lives here to be inlined.
inline std::int16_t encodeChannel(float value) {
    const double product = frame_detail::scaled(value);
    if (!frame_detail::roundsToASample(product)) return OUT_OF_RANGE_SAMPLE;
    return static_cast<std::int16_t>(frame_detail::roundToNearestEven(product));
}

// A frame, and which of its channels had no sample of their own and became
// OUT_OF_RANGE_SAMPLE: bit 0 for the first, bit 1 for the second.
struct EncodedFrame {
    Frame bytes;
    unsigned outOfRange;
};

namespace frame_detail {

// Both samples one after the other, as encodeChannel gives them.
inline EncodedFrame encodeScalar(float first, float second) {
    const auto a = static_cast<std::uint16_t>(encodeChannel(first));
    const auto b = static_cast<std::uint16_t>(encodeChannel(second));
    const unsigned outOfRange =
        (roundsToASample(scaled(first)) ? 0U : 1U) | (roundsToASample(scaled(second)) ? 0U : 2U);
    return {{static_cast<unsigned char>(a & 0xFF), static_cast<unsigned char>(a >> 8),
             static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(b >> 8)},
            outOfRange};
}

#if defined(__SSE2__)
// The constants of the SSE2 step, one for each channel side by side.
// Defined apart, so that the compiler loads each with the instruction that
// uses it: where it knows them, it builds each register from one double on
// every frame, two instructions each.
struct alignas(16) PairedConstants {
    double fullScale[2];
    double lowestProduct[2];
    double productLimit[2];
    double roundingShift[2];
    std::int32_t outOfRangeSample[4];
};
extern const PairedConstants PAIRED;

inline __m128d pairOf(const double (&pair)[2]) {
    return _mm_load_pd(pair);
}

// The same steps as encodeChannel, for both channels side by side in SSE2
// registers: the exact product, the range test, the rounding by adding and
// taking away 1.5 * 2^52 (SSE2 rounds each operation to double, to nearest),
// and the out-of-range sample where the test failed.
inline EncodedFrame encodeSse2(float first, float second) {
    const __m128d products =
        _mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(first, second, 0.0f, 0.0f)), pairOf(PAIRED.fullScale));
    const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(products, pairOf(PAIRED.lowestProduct)),
                                       _mm_cmplt_pd(products, pairOf(PAIRED.productLimit)));
    const __m128d shift = pairOf(PAIRED.roundingShift);
    const __m128i rounded = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(products, shift), shift));
    const __m128i keep = _mm_shuffle_epi32(_mm_castpd_si128(inRange), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i outOfRange = _mm_load_si128(
        static_cast<const __m128i*>(static_cast<const void*>(PAIRED.outOfRangeSample)));
    const __m128i samples =
        _mm_or_si128(_mm_and_si128(keep, rounded), _mm_andnot_si128(keep, outOfRange));
    // Both samples lie in -32768..32767, so packing them saturates nothing;
    // x86 is little-endian, so the low bytes come first.
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi32(samples, samples)));
    Frame frame;
    std::memcpy(frame.data(), &bytes, frame.size());
    return {frame, static_cast<unsigned>(_mm_movemask_pd(inRange)) ^ 3U};
}
#endif

} // namespace frame_detail

// First channel low byte, high byte, then the second channel likewise, and
// the channels that were out of range.
inline EncodedFrame encodeFrameNoting(float first, float second) {
#if defined(__SSE2__)
    return frame_detail::encodeSse2(first, second);
#else
    return frame_detail::encodeScalar(first, second);
#endif
}

inline Frame encodeFrame(float first, float second) {
    return encodeFrameNoting(first, second).bytes;
}
