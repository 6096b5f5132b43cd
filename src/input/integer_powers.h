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
    // Each power is the one before times BASE, so no step goes past the
    // last.
    std::uint64_t power = 1;
    bool first = true;
    for (std::uint64_t& entry : powers) {
        if (!first) power *= BASE;
        first = false;
        entry = power;
    }
    return powers;
}
