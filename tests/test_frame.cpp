#include "frame.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

float fromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

struct ChannelCase {
    const char* what = "";
    float value = 0.0f;
    std::int16_t sample = 0;
    // The value has no sample of its own: its product rounds to no sample,
    // or it is no finite number.
    bool outOfRange = false;
};

// The ends of the range, the ties, and the values where rounding the
// product to single precision first would give a different sample.
const ChannelCase CHANNEL_CASES[] = {
    {"zero", 0.0f, 0},
    {"negative zero", -0.0f, 0},
    {"one", 1.0f, 32767},
    {"minus one", -1.0f, -32767},
    {"half ties to even", 0.5f, 16384},
    {"minus half ties to even", -0.5f, -16384},
    {"quarter rounds up", 0.25f, 8192},
    {"three quarters rounds down", 0.75f, 24575},
    {"0.1", 0.1f, 3277},
    {"-0.1", -0.1f, -3277},
    {"0.3", 0.3f, 9830},
    {"0.0003052", 0.0003052f, 10},
    {"0.078524", 0.078524f, 2573},
    {"0.5 + 2^-14, exact product", 0.50006103515625f, 16385},
    {"1 - 2^-16, exact product", 0.9999847412109375f, 32767},
    {"1 + 2^-16 still in range", 1.0000152587890625f, 32767},
    {"1 + 129 * 2^-23 out of range", 1.00001537799835205078125f, -32768, true},
    {"-(1 + 2^-16) still in range", -1.0000152587890625f, -32767},
    {"-(1 + 129 * 2^-23) rounds to -32768 in range", -1.00001537799835205078125f, -32768},
    {"1.5", 1.5f, -32768, true},
    {"2", 2.0f, -32768, true},
    {"-2", -2.0f, -32768, true},
    {"largest finite", std::numeric_limits<float>::max(), -32768, true},
    {"lowest finite", std::numeric_limits<float>::lowest(), -32768, true},
    {"infinity", std::numeric_limits<float>::infinity(), -32768, true},
    {"negative infinity", -std::numeric_limits<float>::infinity(), -32768, true},
    {"quiet NaN", std::numeric_limits<float>::quiet_NaN(), -32768, true},
    {"NaN with sign and payload", fromBits(0xFFC00001u), -32768, true},
    {"smallest subnormal", fromBits(1u), 0},
    {"negative smallest subnormal", fromBits(0x80000001u), 0},
    {"product just below 1.5", 1.5f / 32767.0f, 1},
};

TEST(EncodeChannel, GivesTheRoundedExactProductOrTheOutOfRangeSample) {
    for (const ChannelCase& c : CHANNEL_CASES) {
        EXPECT_EQ(encodeChannel(c.value), c.sample) << c.what;
    }
}

TEST(EncodeChannel, MatchesRoundingTheExactProductForEverySampleAroundTheTies) {
    // Every k + 0.5 within range comes from no single value except +-16383.5,
    // so sweep the values next to each sample boundary and compare with the
    // mathematically rounded product.
    for (std::int32_t k = -32767; k <= 32767; k += 7) {
        const float centre = static_cast<float>(k) / FULL_SCALE;
        float value = centre;
        for (int step = 0; step < 4; ++step)
            value = std::nextafter(value, -2.0f);
        for (int step = 0; step < 9; ++step, value = std::nextafter(value, 2.0f)) {
            const double product = static_cast<double>(value) * 32767.0;
            const double expected = std::nearbyint(product);
            ASSERT_EQ(encodeChannel(value), static_cast<std::int16_t>(expected)) << value;
        }
    }
}

// The channels without a sample of their own are those the range test
// fails, not those whose sample happens to be -32768.
TEST(EncodeFrame, NotesTheChannelsOutOfRange) {
    for (const ChannelCase& first : CHANNEL_CASES) {
        for (const ChannelCase& second : CHANNEL_CASES) {
            const EncodedFrame frame = encodeFrameNoting(first.value, second.value);
            EXPECT_EQ(frame.bytes, encodeFrame(first.value, second.value));
            EXPECT_EQ(frame.outOfRange,
                      (first.outOfRange ? 1U : 0U) | (second.outOfRange ? 2U : 0U))
                << first.what << ", " << second.what;
        }
    }
}

TEST(EncodeFrame, LaysOutBothSamplesLowByteFirst) {
    EXPECT_EQ(encodeFrame(0.5f, -1.0f), (Frame{0x00, 0x40, 0x01, 0x80}));
    EXPECT_EQ(encodeFrame(0.078524f, 0.0003052f), (Frame{0x0D, 0x0A, 0x0A, 0x00}));
    EXPECT_EQ(encodeFrame(std::numeric_limits<float>::quiet_NaN(), 1.0f),
              (Frame{0x00, 0x80, 0xFF, 0x7F}));
}

#if defined(__SSE2__)
// Both channels at once must give the samples of one at a time, and the
// same channels out of range: every single
// from 0.25 to 2 of either sign (the range ends and the ties lie there), one
// in 61 down to 2^-16 (the sample boundaries below), the table above, and
// every kind of special value.
TEST(EncodeFrame, BothChannelsAtOnceGiveTheSamplesOfOneAtATime) {
    const auto expectAlike = [](float first, float second) {
        const EncodedFrame together = frame_detail::encodeSse2(first, second);
        const EncodedFrame oneByOne = frame_detail::encodeScalar(first, second);
        if (together.bytes != oneByOne.bytes || together.outOfRange != oneByOne.outOfRange) {
            ADD_FAILURE() << std::bit_cast<std::uint32_t>(first) << " "
                          << std::bit_cast<std::uint32_t>(second);
            return false;
        }
        return true;
    };
    const std::uint32_t low = std::bit_cast<std::uint32_t>(0x1p-16f);
    const std::uint32_t quarter = std::bit_cast<std::uint32_t>(0.25f);
    const std::uint32_t high = std::bit_cast<std::uint32_t>(2.0f);
    for (std::uint32_t bits = low; bits <= high; bits += bits < quarter ? 61 : 1) {
        const float value = fromBits(bits);
        if (!expectAlike(value, -value)) return;
    }
    const float specials[] = {0.0f,
                              -0.0f,
                              fromBits(1),
                              fromBits(0x807FFFFF),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              fromBits(0xFFC00000),
                              fromBits(0x7F800001),
                              65535.5f,
                              1e10f};
    for (const float a : specials) {
        for (const float b : specials)
            expectAlike(a, b);
    }
    for (const ChannelCase& c : CHANNEL_CASES)
        expectAlike(c.value, -c.value);
}
#endif

} // namespace
