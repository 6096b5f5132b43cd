// Tables of the powers of a whole number, for the digit and the exact
// decimal stages: each table is made by the one function below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// base^0 to base^(COUNT - 1) in the type T, each the one before times base:
// all of them exact while T holds every one exactly.
template <typename T, std::size_t COUNT> constexpr std::array<T, COUNT> powersOf(T base) {
    std::array<T, COUNT> powers{};
    // Each power is the one before times the base, so no step goes past the
    // last.
    T power = 1;
    bool first = true;
    for (T& entry : powers) {
        if (!first) power *= base;
        first = false;
        entry = power;
    }
    return powers;
}

// 10^0 to 10^19, every power of ten below 2^64.
inline constexpr int INTEGER_POWER_OF_TEN_MAX = 19;
inline constexpr auto INTEGER_POWERS_OF_TEN =
    powersOf<std::uint64_t, INTEGER_POWER_OF_TEN_MAX + 1>(10);
