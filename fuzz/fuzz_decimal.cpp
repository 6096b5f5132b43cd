// The decimal conversion of a field text, bit for bit against a reference:
// the exact rounding of exact_hexadecimal.h for hexadecimal texts, where the C
// library misrounds some subnormal results, and the C library's strtod in
// the "C" locale for the rest. The places where the field syntax
// deliberately differs from strtod are settled here, one by one. The single
// a channel takes from the same text must be the nearest double's single.
#include "exact_hexadecimal.h"
#include "fuzz_support.h"

#include "input/number_value.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <optional>
#include <stdlib.h>

namespace {

constexpr std::uint64_t FIELD_NAN = 0xFFF8000000000000U;

bool isWhiteSpace(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// strtod_l reads the same numbers the field syntax does: white space 9 to 13
// and 32 only, an optional sign, decimal with "e" exponent, "0x" with an
// optional "p" exponent, inf/infinity and nan with an optional "(...)". It
// rounds the decimal form correctly, but not every subnormal of the
// hexadecimal form (glibc 2.36 reads "0x80627162316214p-1079" one step too
// low), so that form takes the exact reference. The other differences are
// the NaN and the text without a number.
std::uint64_t expectedBits(const char* text) {
    if (const std::optional<std::uint64_t> bits = reference::hexadecimalBits(text)) return *bits;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    FUZZ_CHECK(cLocale != static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double value = strtod_l(text, &end, cLocale);
    // Every NaN the field syntax reads is this one, whatever its sign or
    // parenthesised part.
    if (std::isnan(value)) return FIELD_NAN;
    if (end == text) {
        // No number: zero, negative after a "-" with anything behind it.
        const char* start = text;
        while (isWhiteSpace(*start))
            ++start;
        const bool negative = start[0] == '-' && start[1] != '\0';
        return std::bit_cast<std::uint64_t>(negative ? -0.0 : 0.0);
    }
    return std::bit_cast<std::uint64_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(std::fegetround() == FE_TONEAREST);
    FieldText field;
    field.length = std::min(size, FIELD_MAX);
    std::memcpy(field.text, data, field.length);
    field.text[field.length] = '\0';
    field.isFloating = true;

    const double value = decimalValue(field);
    const std::uint64_t expected = expectedBits(field.text);
    const std::uint64_t actual = std::bit_cast<std::uint64_t>(value);
    if (actual != expected) {
        std::fprintf(stderr, "text \"%s\": got %016llx (%a), expected %016llx (%a)\n", field.text,
                     static_cast<unsigned long long>(actual), value,
                     static_cast<unsigned long long>(expected), std::bit_cast<double>(expected));
        FUZZ_CHECK(actual == expected);
    }
    // A channel's single may be had from a double other than the nearest,
    // but must be the single of the nearest.
    const auto single = static_cast<float>(decimalValue<float>(field));
    const auto expectedSingle = static_cast<float>(std::bit_cast<double>(expected));
    if (std::bit_cast<std::uint32_t>(single) != std::bit_cast<std::uint32_t>(expectedSingle)) {
        std::fprintf(stderr, "text \"%s\": single %a, expected %a\n", field.text,
                     static_cast<double>(single), static_cast<double>(expectedSingle));
        FUZZ_CHECK(std::bit_cast<std::uint32_t>(single) ==
                   std::bit_cast<std::uint32_t>(expectedSingle));
    }
    return 0;
}
