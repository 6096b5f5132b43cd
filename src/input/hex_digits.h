// Sixteen text bytes at once as hexadecimal digits: which of them are
// digits, and their values as one 64-bit word of nibbles. Where the machine
// has SSE2 each step is a few instructions in its vector registers;
// elsewhere, and as the reference for the wide steps, the bytes go one by
// one through hexDigitValue(), the one statement of the digits.
#pragma once

#include "input/byte_block.h"
#include "input/digit_run.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr std::size_t HEX_DIGITS_AT_ONCE = 16;

namespace hex_digits_detail {

inline std::uint32_t hexDigitMaskScalar(const char* bytes) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < HEX_DIGITS_AT_ONCE; ++i)
        mask |= std::uint32_t{hexDigitValue(bytes[i]) >= 0} << i;
    return mask;
}

// A byte that is no digit takes the nibble 0.
inline std::uint64_t hexPlacesScalar(const char* bytes) {
    std::uint64_t places = 0;
    for (std::size_t i = 0; i < HEX_DIGITS_AT_ONCE; ++i) {
        const int value = hexDigitValue(bytes[i]);
        places = places << 4 | static_cast<unsigned>(value >= 0 ? value : 0);
    }
    return places;
}

#if defined(__SSE2__)
inline std::uint32_t hexDigitMaskSse2(const char* bytes) {
    using namespace byte_block_detail;
    const __m128i block = load(bytes);
    // A letter with bit 5 set less 'a' is 0 to 5; every other byte wraps or
    // lies above.
    const __m128i letters =
        _mm_subs_epu8(_mm_sub_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')),
                      _mm_set1_epi8(5));
    return digitMaskOf(block) | maskOf(_mm_cmpeq_epi8(letters, _mm_setzero_si128()));
}

// The nibbles of the digits; those of the other bytes are of no use, but
// each stays within its own nibble.
inline std::uint64_t hexPlacesSse2(const char* bytes) {
    const __m128i block = byte_block_detail::load(bytes);
    // A digit's value is its low four bits, nine more for a letter, the
    // bytes above '9'.
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('9')), _mm_set1_epi8(9));
    const __m128i values = _mm_and_si128(
        _mm_add_epi8(_mm_and_si128(block, _mm_set1_epi8(0x0F)), letters), _mm_set1_epi8(0x0F));
    // Each pair of bytes becomes one: the first digit in the high nibble.
    const __m128i pairs =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(values, 4), _mm_set1_epi16(0x00F0)),
                     _mm_srli_epi16(values, 8));
    const __m128i packed = _mm_packus_epi16(pairs, pairs);
    std::uint64_t word;
    std::memcpy(&word, &packed, sizeof word);
    // The first pair in the lowest byte, so the highest once reversed.
    return __builtin_bswap64(word);
}
#endif

} // namespace hex_digits_detail

// The bytes among the HEX_DIGITS_AT_ONCE from `bytes` on that are
// hexadecimal digits, bit i for byte i. All of them are read.
inline std::uint32_t hexDigitMask(const char* bytes) {
#if defined(__SSE2__)
    return hex_digits_detail::hexDigitMaskSse2(bytes);
#else
    return hex_digits_detail::hexDigitMaskScalar(bytes);
#endif
}

// The HEX_DIGITS_AT_ONCE bytes from `bytes` on as the nibbles of one word,
// the first the most significant: a digit's nibble is its value, another
// byte's one of no use. All of them are read.
inline std::uint64_t hexPlaces(const char* bytes) {
#if defined(__SSE2__)
    return hex_digits_detail::hexPlacesSse2(bytes);
#else
    return hex_digits_detail::hexPlacesScalar(bytes);
#endif
}
