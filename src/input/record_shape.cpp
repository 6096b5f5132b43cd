#include "input/record_shape.h"

#include "input/byte_block.h"
#include "input/digit_run.h"
#include "input/eight_digits.h"
#include "input/exact_decimal.h"
#include "input/number_value.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

namespace {

// Digits of a channel before its point, and after it, that the memo takes:
// values below 10^4 with at most eight decimals.
constexpr int WHOLE_DIGITS_MAX = 4;
constexpr int FRACTION_DIGITS_MAX = 8;

// The doubles nearest to 10^-k.
constexpr double INVERSE_POWERS_OF_TEN[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};

// A channel's value as a single: the digits m over 10^k as the reader takes
// them, rounded to double and then to single, for m < 10^12 and k <= 8.
//
// The reader divides exactly; here the double of m is multiplied by the
// double nearest 10^-k instead, which lies within 2 units in the last place
// of the double (2^-52 relative) of x = m / 10^k. That changes no single:
// with |x| in [2^e, 2^(e+1)), e <= 13, every single rounding boundary near x
// is a midpoint of the form odd * 2^(f-24), f being e or e-1. Its distance
// from x is |m * 2^(24-f) - odd * 10^k| / (10^k * 2^(24-f)), and since
// 24 - f - k >= 2 the numerator is 2^k times an odd number, so at least
// 2^k: the distance is at least 2^(f-24) / 5^k, which is 2^27 / 5^k >= 343
// units of the double at x. Both doubles thus lie on the same side of every
// boundary and round to the same single. The memo's own test walks the
// digits near such boundaries.
float singleOfDecimal(std::uint32_t whole, std::uint32_t fraction, int fractionDigits,
                      bool negative) {
    // Both parts are below 2^53 and so is the sum: the double of m is exact.
    const double mantissa = static_cast<double>(whole) * EXACT_POWERS_OF_TEN[fractionDigits] +
                            static_cast<double>(fraction);
    const double magnitude = mantissa * INVERSE_POWERS_OF_TEN[fractionDigits];
    return static_cast<float>(negative ? -magnitude : magnitude);
}

} // namespace

bool RecordShape::digitsOf(const Channel& channel, Digits& digits) const {
    const FieldText& field = *channel.text;
    const char* const text = field.text;
    const char* const end = storedTextEnd(field);
    // Only a text that reads as it stands, with a point, whose value the
    // exact plain path gave, has its digits at fixed places.
    if (!field.isFloating || field.length != static_cast<std::size_t>(end - text)) return false;
    if (!number_value_detail::plainDecimal(text, end)) return false;
    const bool signed_ = *text == '-' || *text == '+';
    const DigitRun<char> run = readDigitRun(text + (signed_ ? 1 : 0), end);
    const int wholeCount = run.digits - run.fractionDigits;
    if (!run.point || wholeCount > WHOLE_DIGITS_MAX || run.fractionDigits > FRACTION_DIGITS_MAX)
        return false;
    digits.negative = *text == '-';
    digits.whole = static_cast<std::uint8_t>(channel.begin + (signed_ ? 1 : 0));
    digits.wholeCount = static_cast<std::uint8_t>(wholeCount);
    digits.fraction = static_cast<std::uint8_t>(digits.whole + wholeCount + 1);
    digits.fractionCount = static_cast<std::uint8_t>(run.fractionDigits);
    return true;
}

bool RecordShape::learn(std::span<const unsigned char> record, const Channel& first,
                        const Channel& second) {
    if constexpr (!ROUNDS_ONCE || std::endian::native != std::endian::little) return false;
    if (record.empty() || record.size() > MAX_LENGTH || record.back() != '\n') return false;
    // A quote can make a text differ from its bytes; such records are left
    // to the reader.
    if (std::memchr(record.data(), '"', record.size()) != nullptr) return false;
    Digits digits[2];
    const Channel* channels[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        const Channel& channel = *channels[i];
        if (channel.begin + channel.text->length > record.size() ||
            std::memcmp(record.data() + channel.begin, channel.text->text, channel.text->length) !=
                0 ||
            !digitsOf(channel, digits[i]))
            return false;
    }

    RecordShape learned;
    learned.length_ = record.size();
    learned.channels_[0] = digits[0];
    learned.channels_[1] = digits[1];
    learned.wide_ = record_shape_detail::wideChannelsOf(digits[0], digits[1]);
    for (std::size_t i = 0; i < record.size(); ++i) {
        const std::uint32_t bit = std::uint32_t{1} << (i % BLOCK_SIZE);
        if (isDecimalDigit(record[i])) {
            learned.digits_[i / BLOCK_SIZE] |= bit;
        } else {
            learned.pattern_[i] = record[i];
            learned.fixed_[i / BLOCK_SIZE] |= bit;
        }
    }
    // The memo must give back what the reader gave for the record it learned.
    unsigned char copy[MAX_LENGTH + BLOCK_SIZE] = {};
    std::memcpy(copy, record.data(), record.size());
    const Match again = learned.match({copy, sizeof copy});
    if (again.length != record.size() ||
        std::bit_cast<std::uint32_t>(again.first) != std::bit_cast<std::uint32_t>(first.value) ||
        std::bit_cast<std::uint32_t>(again.second) != std::bit_cast<std::uint32_t>(second.value))
        return false;
    *this = learned;
    return true;
}

namespace record_shape_detail {

ChannelValues valuesOneByOne(const unsigned char* record, const ChannelDigits& first,
                             const ChannelDigits& second) {
    const auto valueOf = [record](const ChannelDigits& digits) {
        return singleOfDecimal(digitsValue(record + digits.whole, digits.wholeCount),
                               digitsValue(record + digits.fraction, digits.fractionCount),
                               digits.fractionCount, digits.negative);
    };
    return {valueOf(first), valueOf(second)};
}

WideChannels wideChannelsOf(const ChannelDigits& first, const ChannelDigits& second) {
    WideChannels wide;
    const ChannelDigits* channels[2] = {&first, &second};
    for (std::size_t i = 0; i < 2; ++i) {
        const ChannelDigits& digits = *channels[i];
        wide.offsets[2 * i] = digits.whole;
        wide.offsets[2 * i + 1] = digits.fraction;
        wide.shifts[2 * i] = 8 * (8 - std::uint64_t{digits.wholeCount});
        wide.shifts[2 * i + 1] = 8 * (8 - std::uint64_t{digits.fractionCount});
        wide.scales[i] = EXACT_POWERS_OF_TEN[digits.fractionCount];
        wide.inverses[i] = INVERSE_POWERS_OF_TEN[digits.fractionCount];
        wide.signs[i] = digits.negative ? -0.0 : 0.0;
    }
    return wide;
}

#if defined(__SSE2__)
namespace {

// A channel's digits as sixteen values 0 to 9: the whole part in the low
// eight, the fraction in the high eight, each moved up behind leading zeros.
__m128i digitValues(const unsigned char* record, const WideChannels& wide, std::size_t channel) {
    const __m128i zeros = _mm_set1_epi8('0');
    const auto eightBytes = [](const void* bytes) {
        return _mm_loadl_epi64(static_cast<const __m128i*>(bytes));
    };
    const auto part = [&](std::size_t which) {
        const std::size_t at = 2 * channel + which;
        return _mm_sll_epi64(_mm_sub_epi8(eightBytes(record + wide.offsets[at]), zeros),
                             eightBytes(&wide.shifts[at]));
    };
    return _mm_unpacklo_epi64(part(0), part(1));
}

// Sixteen digit values to four numbers of four digits each.
__m128i fourDigitNumbers(__m128i values) {
    const __m128i tens = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(values, _mm_setzero_si128()), tens);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(values, _mm_setzero_si128()), tens);
    return _mm_madd_epi16(_mm_packs_epi32(low, high),
                          _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
}

} // namespace

ChannelValues valuesTogether(const unsigned char* record, const WideChannels& wide) {
    // Lanes: first whole, first fraction, second whole, second fraction.
    const __m128i parts =
        _mm_madd_epi16(_mm_packs_epi32(fourDigitNumbers(digitValues(record, wide, 0)),
                                       fourDigitNumbers(digitValues(record, wide, 1))),
                       _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    const __m128d firstParts = _mm_cvtepi32_pd(parts);
    const __m128d secondParts = _mm_cvtepi32_pd(_mm_srli_si128(parts, 8));
    const __m128d wholes = _mm_unpacklo_pd(firstParts, secondParts);
    const __m128d fractions = _mm_unpackhi_pd(firstParts, secondParts);
    // The same operations as singleOfDecimal, for both channels side by side.
    const __m128d magnitudes =
        _mm_mul_pd(_mm_add_pd(_mm_mul_pd(wholes, _mm_loadu_pd(wide.scales)), fractions),
                   _mm_loadu_pd(wide.inverses));
    const __m128 singles = _mm_cvtpd_ps(_mm_xor_pd(magnitudes, _mm_loadu_pd(wide.signs)));
    return {_mm_cvtss_f32(singles), _mm_cvtss_f32(_mm_shuffle_ps(singles, singles, 1))};
}
#endif

} // namespace record_shape_detail

RecordShape::Match RecordShape::match(std::span<const unsigned char> bytes) const {
    // Every block is looked at whole, and a channel's digits eight bytes at
    // once.
    if (length_ == 0 || bytes.size() < length_ + BLOCK_SIZE) return {};
    const unsigned char* const record = bytes.data();
    for (std::size_t i = 0; i * BLOCK_SIZE < length_; ++i) {
        const unsigned char* const block = record + i * BLOCK_SIZE;
        // The two kinds of place are apart, so one comparison checks both.
        if (((sameMask(block, pattern_ + i * BLOCK_SIZE) & fixed_[i]) |
             (digitMask(block) & digits_[i])) != (fixed_[i] | digits_[i]))
            return {};
    }
#if defined(__SSE2__)
    const record_shape_detail::ChannelValues values =
        record_shape_detail::valuesTogether(record, wide_);
#else
    const record_shape_detail::ChannelValues values =
        record_shape_detail::valuesOneByOne(record, channels_[0], channels_[1]);
#endif
    return {length_, values.first, values.second};
}

std::size_t RecordShapes::slotOf(const unsigned char* bytes) {
    const std::uint32_t digits = digitMask(bytes) | digitMask(bytes + BLOCK_SIZE) << BLOCK_SIZE;
    const std::uint32_t lineEnds = equalMask(bytes, '\n') | equalMask(bytes + BLOCK_SIZE, '\n')
                                                                << BLOCK_SIZE;
    // Up to the first line end the bytes belong to the record; past it they
    // may not, so the key does not look there.
    const std::uint32_t firstLineEnd = lineEnds & (0 - lineEnds);
    const std::uint32_t own = firstLineEnd == 0 ? ~std::uint32_t{0} : (firstLineEnd << 1) - 1;
    const std::uint32_t key = (digits & own) | firstLineEnd;
    return (key * 0x9E3779B1U) >> (32 - SLOT_BITS);
}

RecordShape::Match RecordShapes::match(std::span<const unsigned char> bytes) {
    if (misses_ >= MISSES_BEFORE_PAUSE || bytes.size() < KEY_BYTES) return {};
    const RecordShape::Match found = shapes_[slotOf(bytes.data())].match(bytes);
    misses_ = found.length != 0 ? 0 : misses_ + 1;
    return found;
}

void RecordShapes::learn(std::span<const unsigned char> record, const RecordShape::Channel& first,
                         const RecordShape::Channel& second) {
    if (record.size() > RecordShape::MAX_LENGTH) return;
    // The key reads whole blocks, which a short record does not fill.
    unsigned char copy[RecordShape::MAX_LENGTH] = {};
    std::memcpy(copy, record.data(), record.size());
    if (shapes_[slotOf(copy)].learn(record, first, second)) misses_ = 0;
}
