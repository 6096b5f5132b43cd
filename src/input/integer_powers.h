// Tables of the powers of a whole number, for the digit and the exact
// decimal stages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// BASE^0 to BASE^(COUNT - 1), every one of them below 2^64.
template <std::uint64_t BASE, std::size_t COUNT>
constexpr std::array<std::uint64_t, COUNT> powersOf() {
    std::array<std::uint64_t, COUNT> powers{};
    std::uint64_t power = 1;
    for (std::size_t i = 0; i < COUNT; ++i) {
        powers[i] = power;
        // The step past the last entry is never taken, so nothing wraps.
        if (i + 1 < COUNT) power *= BASE;
    }
    return powers;
}
