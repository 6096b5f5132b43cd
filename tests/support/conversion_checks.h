// Conversions checked bit for bit, so that the sign of a zero and the bits
// of a NaN count, against a correctly rounding library conversion.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ios>
#include <optional>
#include <string>
#include <string_view>

inline std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

inline std::uint32_t bitsOf(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Whether the conversion of `text` gave `expected`, bit for bit.
inline testing::AssertionResult sameBits(std::string_view text, double value, double expected) {
    if (bitsOf(value) == bitsOf(expected)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "text \"" << text << "\": got " << std::hexfloat << value
                                       << ", expected " << expected;
}

// Counts the failures of a loop over generated texts, which stops after a
// few rather than reporting a fault thousands of times.
class Mismatches {
  public:
    bool fewEnough() const { return count_ < LIMIT; }
    // Passes `result` on, counted when it is a failure.
    const testing::AssertionResult& operator()(const testing::AssertionResult& result) {
        if (!result) ++count_;
        return result;
    }

  private:
    static constexpr int LIMIT = 10;
    int count_ = 0;
};

// The correctly rounded value of a whole decimal text, nothing when the text
// is not one number. libstdc++'s from_chars is exact on x86-64, but its
// 32-bit x86 build multiplies in its quick path on the x87 unit and rounds
// twice ("10723096153e14" comes out one unit low), so there glibc's strtod,
// which is exact on both, is the reference.
inline std::optional<double> referenceValue(const std::string& text) {
    double value = 0.0;
#if defined(__i386__)
    char* stop = nullptr;
    value = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size()) return std::nullopt;
#else
    // from_chars takes no leading "+".
    const std::size_t skip = !text.empty() && text[0] == '+' ? 1 : 0;
    const auto result = std::from_chars(text.data() + skip, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
#endif
    return value;
}
