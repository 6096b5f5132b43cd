// Sixteen bytes of text looked at together: which of them are a given byte,
// which are decimal digits, whether all lie within the bounds of a pattern.
// Each answer is a mask with bit i standing for byte i. Where the machine has SSE2
// (every x86-64, and the 32-bit Windows build) each step takes a few
// instructions; elsewhere the same step is done byte by byte. The SSE2 steps
// on a register (which bytes are any of a set, which places lie below a
// count) serve the wide steps of the scanner and the digits.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/vector_units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if SAMPLECONV_AVX2_KERNELS
#include <immintrin.h>
#endif

inline constexpr std::size_t BLOCK_SIZE = 16;

constexpr std::array<unsigned char, 256> makeEveryByte() {
    std::array<unsigned char, 256> bytes{};
    for (std::size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<unsigned char>(at);
    return bytes;
}

// Every byte, 0 to 255, for sets of bytes to be picked from.
inline constexpr std::array<unsigned char, 256> EVERY_BYTE = makeEveryByte();

// The bytes of FROM that WANTED keeps, in their order, in an array of just
// their number: a set of bytes worked out as the program is compiled.
template <const auto& FROM, auto WANTED> constexpr auto bytesWhere() {
    constexpr std::size_t COUNT = [] {
        std::size_t count = 0;
        for (unsigned char byte : FROM)
            count += WANTED(byte) ? 1 : 0;
        return count;
    }();
    std::array<unsigned char, COUNT> kept{};
    std::size_t count = 0;
    for (unsigned char byte : FROM)
        if (WANTED(byte)) kept[count++] = byte;
    return kept;
}

namespace byte_block_detail {

// The plain statement of each step, also the reference for the wide one.
inline std::uint32_t equalMaskScalar(const unsigned char* block, unsigned char byte) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i)
        mask |= static_cast<std::uint32_t>(block[i] == byte) << i;
    return mask;
}

inline std::uint32_t digitMaskScalar(const unsigned char* block) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i)
        mask |= static_cast<std::uint32_t>(block[i] >= '0' && block[i] <= '9') << i;
    return mask;
}

inline bool allWithinScalar(const unsigned char* bytes, const unsigned char* lowest,
                            const unsigned char* spans, std::size_t blocks) {
    for (std::size_t i = 0; i < blocks * BLOCK_SIZE; ++i)
        if (static_cast<unsigned char>(bytes[i] - lowest[i]) > spans[i]) return false;
    return true;
}

#if defined(__SSE2__)
inline __m128i load(const void* block) {
    return _mm_loadu_si128(static_cast<const __m128i*>(block));
}

// Each byte in each of 32 places, for a register of equal bytes to be
// loaded from. Defined apart, so that the compiler sees a load from a known
// place and folds it into the instruction that uses it: where it knows the
// bytes, GCC builds such a register from an integer register instead, two
// or three instructions wherever it does not keep it, as in a kernel's
// loop.
alignas(32) extern const std::array<std::array<unsigned char, 32>, 256> COPIES;

// BYTE in every place of a register.
template <unsigned char BYTE> inline __m128i copiesOf() {
    return _mm_load_si128(
        static_cast<const __m128i*>(static_cast<const void*>(COPIES[BYTE].data())));
}

inline std::uint32_t maskOf(__m128i bytes) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}

// The bytes that are decimal digits, among sixteen in a register. A digit
// less '0' is 0 to 9; every other byte wraps or lies above.
inline std::uint32_t digitMaskOf(__m128i bytes) {
    const __m128i values = _mm_sub_epi8(bytes, copiesOf<'0'>());
    const __m128i aboveNine = _mm_subs_epu8(values, copiesOf<9>());
    return maskOf(_mm_cmpeq_epi8(aboveNine, _mm_setzero_si128()));
}

// Each byte of the set is a step of its own, so no loop runs over them.
template <const auto& SET, std::size_t... I>
__m128i anyOfIndexed(__m128i bytes, std::index_sequence<I...>) {
    [[maybe_unused]] const auto equal = [bytes](unsigned char byte) {
        return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)));
    };
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, equal(SET[I]))), ...);
    return found;
}

// The places of a register below `count` (any int from -128 to 127), all
// ones, and the rest zeros.
inline __m128i placesBelow(int count) {
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_cmplt_epi8(places, _mm_set1_epi8(static_cast<char>(count)));
}

// A set of bytes as anyOf() tests it: the bytes that differ from another of
// the set only in bit 5 (a letter and its capital) as pairs, one test each
// on the byte with that bit set, and the rest one test each.
template <const auto& SET> struct FoldedSet {
    static constexpr bool has(unsigned byte) {
        for (unsigned char member : SET)
            if (member == byte) return true;
        return false;
    }
    // A byte of the set whose partner is in it too; of the two, the one with
    // bit 5 set stands for both.
    static constexpr bool hasPartner(unsigned char byte) { return has(byte ^ 0x20U); }
    static constexpr bool standsForPair(unsigned char byte) {
        return (byte & 0x20) != 0 && hasPartner(byte);
    }
    static constexpr bool lacksPartner(unsigned char byte) { return !hasPartner(byte); }
    static constexpr auto PAIRED = bytesWhere<SET, standsForPair>();
    static constexpr auto SINGLE = bytesWhere<SET, lacksPartner>();
};

// The bytes among sixteen in a register that are any byte of SET.
template <const auto& SET> __m128i anyOf(__m128i bytes) {
    using Folded = FoldedSet<SET>;
    const __m128i single =
        anyOfIndexed<Folded::SINGLE>(bytes, std::make_index_sequence<Folded::SINGLE.size()>());
    if constexpr (Folded::PAIRED.empty()) {
        return single;
    } else {
        const __m128i raised = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        return _mm_or_si128(single, anyOfIndexed<Folded::PAIRED>(
                                        raised, std::make_index_sequence<Folded::PAIRED.size()>()));
    }
}
#endif

#if SAMPLECONV_AVX2_KERNELS
// The same steps on two blocks at once in an AVX2 register, for the kernels
// built for that unit; the sets fold as FoldedSet says.
#define SAMPLECONV_AVX2 SAMPLECONV_AVX2_TARGET, gnu::always_inline
[[SAMPLECONV_AVX2]] inline __m256i loadTwo(const void* blocks) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(blocks));
}

// BYTE in every place of an AVX2 register.
template <unsigned char BYTE> [[SAMPLECONV_AVX2]] inline __m256i copiesOfTwo() {
    return _mm256_load_si256(
        static_cast<const __m256i*>(static_cast<const void*>(COPIES[BYTE].data())));
}

[[SAMPLECONV_AVX2]] inline std::uint32_t maskOfTwo(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// The places of an AVX2 register below `count` (any int from -128 to 127),
// as placesBelow() gives them in one block.
[[SAMPLECONV_AVX2]] inline __m256i placesBelowTwo(int count) {
    const __m256i places =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(count)), places);
}

// The bytes of two blocks that are decimal digits, as digitMaskOf() finds
// them in one.
[[SAMPLECONV_AVX2]] inline std::uint32_t digitMaskOfTwo(__m256i bytes) {
    const __m256i values = _mm256_sub_epi8(bytes, copiesOfTwo<'0'>());
    const __m256i aboveNine = _mm256_subs_epu8(values, copiesOfTwo<9>());
    return maskOfTwo(_mm256_cmpeq_epi8(aboveNine, _mm256_setzero_si256()));
}

template <const auto& SET, std::size_t... I>
[[SAMPLECONV_AVX2]] inline __m256i anyOfTwoIndexed([[maybe_unused]] __m256i bytes,
                                                   std::index_sequence<I...>) {
    __m256i found = _mm256_setzero_si256();
    ((found = _mm256_or_si256(found, _mm256_cmpeq_epi8(bytes, copiesOfTwo<SET[I]>()))), ...);
    return found;
}

template <const auto& SET> [[SAMPLECONV_AVX2]] inline __m256i anyOfTwo(__m256i bytes) {
    using Folded = FoldedSet<SET>;
    const __m256i single =
        anyOfTwoIndexed<Folded::SINGLE>(bytes, std::make_index_sequence<Folded::SINGLE.size()>());
    if constexpr (Folded::PAIRED.empty()) {
        return single;
    } else {
        const __m256i raised = _mm256_or_si256(bytes, copiesOfTwo<0x20>());
        return _mm256_or_si256(single,
                               anyOfTwoIndexed<Folded::PAIRED>(
                                   raised, std::make_index_sequence<Folded::PAIRED.size()>()));
    }
}
#endif

} // namespace byte_block_detail

// The bytes of the block that are `byte`.
inline std::uint32_t equalMask(const unsigned char* block, unsigned char byte) {
#if defined(__SSE2__)
    using namespace byte_block_detail;
    return maskOf(_mm_cmpeq_epi8(load(block), _mm_set1_epi8(static_cast<char>(byte))));
#else
    return byte_block_detail::equalMaskScalar(block, byte);
#endif
}

// The bytes of the block that are decimal digits.
inline std::uint32_t digitMask(const unsigned char* block) {
#if defined(__SSE2__)
    using namespace byte_block_detail;
    return digitMaskOf(load(block));
#else
    return byte_block_detail::digitMaskScalar(block);
#endif
}

// Whether each byte of `blocks` whole blocks lies within its bound: from the
// byte of `lowest` at its place up by at most the byte of `spans` there
// (the two never add up past 255).
inline bool allWithin(const unsigned char* bytes, const unsigned char* lowest,
                      const unsigned char* spans, std::size_t blocks) {
#if defined(__SSE2__)
    using namespace byte_block_detail;
    // A byte less its lowest wraps above the span where it lies below; the
    // saturating difference from the span is zero exactly where it holds.
    // The blocks are gathered first, so one test and one branch decide.
    __m128i outside = _mm_setzero_si128();
    for (std::size_t at = 0; at < blocks * BLOCK_SIZE; at += BLOCK_SIZE)
        outside =
            _mm_or_si128(outside, _mm_subs_epu8(_mm_sub_epi8(load(bytes + at), load(lowest + at)),
                                                load(spans + at)));
    return maskOf(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) == 0xFFFF;
#else
    return byte_block_detail::allWithinScalar(bytes, lowest, spans, blocks);
#endif
}

// Watches the blocks and bytes shown to it for a zero byte or the byte
// OTHER: a running minimum of each block and of the block with OTHER turned
// into zero, a few instructions a block where SSE2 is at hand, so that a
// pass over the bytes made for another reason finds them too.
template <unsigned char OTHER> class ZeroOrByteWatch {
  public:
    void watchBlock(const unsigned char* block) {
#if defined(__SSE2__)
        watch(byte_block_detail::load(block));
#else
        byteSeen_ = byteSeen_ || (equalMask(block, 0) | equalMask(block, OTHER)) != 0;
#endif
    }
    // A block on a 16-byte boundary, which can be read in the same step.
    void watchAlignedBlock(const unsigned char* block) {
#if defined(__SSE2__)
        watch(_mm_load_si128(static_cast<const __m128i*>(static_cast<const void*>(block))));
#else
        watchBlock(block);
#endif
    }
    // Any number of bytes, the whole blocks among them as blocks.
    void watchBytes(const unsigned char* bytes, std::size_t count) {
        std::size_t at = 0;
        for (; count - at >= BLOCK_SIZE; at += BLOCK_SIZE)
            watchBlock(bytes + at);
        for (; at < count; ++at)
            byteSeen_ = byteSeen_ || bytes[at] == 0 || bytes[at] == OTHER;
    }

    bool seen() const {
#if defined(__SSE2__)
        using namespace byte_block_detail;
        if (maskOf(_mm_cmpeq_epi8(lowest_, _mm_setzero_si128())) != 0) return true;
#endif
        return byteSeen_;
    }

  private:
#if defined(__SSE2__)
    void watch(__m128i bytes) {
        const __m128i otherAsZero = _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(OTHER)));
        lowest_ = _mm_min_epu8(lowest_, _mm_min_epu8(bytes, otherAsZero));
    }
    __m128i lowest_ = _mm_set1_epi8(static_cast<char>(0xFF));
#endif
    bool byteSeen_ = false;
};

// Where the first byte of WANTED stands among the `size` bytes from
// `bytes`, or `size` when none does. The C library's search is fast on Linux
// but a byte loop under Wine, where it took a quarter of the typical run.
template <const auto& WANTED>
std::size_t firstIndexOf(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 0;
    const auto isWanted = [](unsigned char byte) {
        for (const unsigned char wanted : WANTED)
            if (byte == wanted) return true;
        return false;
    };
#if defined(__SSE2__)
    // Four blocks a step, and one branch for them, up to the one that holds
    // a wanted byte.
    using namespace byte_block_detail;
    constexpr std::size_t STEP = 4 * BLOCK_SIZE;
    const auto holds = [](const unsigned char* block) {
        return anyOfIndexed<WANTED>(load(block), std::make_index_sequence<WANTED.size()>());
    };
    for (; size - at >= STEP; at += STEP) {
        const unsigned char* const step = bytes + at;
        const __m128i found =
            _mm_or_si128(_mm_or_si128(holds(step), holds(step + BLOCK_SIZE)),
                         _mm_or_si128(holds(step + 2 * BLOCK_SIZE), holds(step + 3 * BLOCK_SIZE)));
        if (maskOf(found) != 0) break;
    }
    for (; size - at >= BLOCK_SIZE; at += BLOCK_SIZE)
        if (const std::uint32_t found = maskOf(holds(bytes + at)))
            return at + static_cast<std::size_t>(std::countr_zero(found));
#endif
    while (at < size && !isWanted(bytes[at]))
        ++at;
    return at;
}
