// A positive normal double taken apart into its significand and the binary
// exponent of the significand's lowest bit, and put together again: the
// layout of the bits stated once for the exact conversions.
#pragma once

#include <bit>
#include <cstdint>

struct NormalDouble {
    static constexpr int SIGNIFICAND_BITS = 52;
    static constexpr std::uint64_t HIDDEN_BIT = std::uint64_t{1} << SIGNIFICAND_BITS;
    // The lowest bit's exponent of a significand below 2^53 is the biased
    // exponent less this.
    static constexpr int EXPONENT_BIAS = 1023 + SIGNIFICAND_BITS;

    std::uint64_t significand; // from 2^52 up to 2^53, the hidden bit set
    int exponent;
};

inline NormalDouble normalDoubleOf(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return {(bits & (NormalDouble::HIDDEN_BIT - 1)) | NormalDouble::HIDDEN_BIT,
            static_cast<int>(bits >> NormalDouble::SIGNIFICAND_BITS) - NormalDouble::EXPONENT_BIAS};
}

inline double doubleOf(NormalDouble value) {
    return std::bit_cast<double>(
        (static_cast<std::uint64_t>(value.exponent + NormalDouble::EXPONENT_BIAS)
         << NormalDouble::SIGNIFICAND_BITS) |
        (value.significand - NormalDouble::HIDDEN_BIT));
}
