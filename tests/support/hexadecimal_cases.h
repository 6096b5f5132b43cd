// Hexadecimal texts and the doubles they read as, for both the conversion
// and the exact reference that the generated texts and the decimal fuzz
// target trust. The expected values are the compiler's own hexadecimal
// literals, which are exact.
#pragma once

#include <limits>
#include <string>
#include <vector>

struct HexadecimalCase {
    std::string text;
    double expected;
};

inline const std::vector<HexadecimalCase>& hexadecimalCases() {
    using namespace std::string_literals;
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double MIN_SUBNORMAL = 0x1p-1074;
    constexpr double MAX_FINITE = 0x1.fffffffffffffp1023;
    static const std::vector<HexadecimalCase> cases = {
        {"0x1E", 30.0},
        {"0X1e", 30.0},
        {"0x1.8p1", 3.0},
        {"-0x1.8p1", -3.0},
        {" \t-0x.4p0", -0.25},
        {"0x.8", 0.5},
        {"0x8.", 8.0},
        {"0x1p-2", 0.25},
        {"0x1P+2", 4.0},
        // A "p" without digits, a second "." and a zero byte end the number.
        {"0x1p", 1.0},
        {"0x1p-", 1.0},
        {"0x1.8.1", 1.5},
        {"0x1\0p4"s, 1.0},
        {"0x00000000000000000000000000000000000000000000000000000000000001p4", 16.0},
        {"0xFFFFFFFFFFFFFFFFFF", 0x1p72},
        // "0x" without a hexadecimal digit is the zero before the "x".
        {"0x", 0.0},
        {"-0x", -0.0},
        {"0xg", 0.0},
        {"0x.", 0.0},
        {"0x.p1", 0.0},
        {"-0x.p5", -0.0},
        // Rounding of long mantissas: ties to even, and any later nonzero
        // digit breaks the tie (1 + 2^-53 + 2^-232 here).
        {"0x1.00000000000008p0", 1.0},
        {"0x1.00000000000018p0", 0x1.0000000000002p0},
        {"0x1.0000000000000800000000000000000000000000000000000000000001p0", 0x1.0000000000001p0},
        {"0x1fffffffffffffc00", 0x1p65},
        // Digits beyond 64 bits must not wrap into a small mantissa.
        {"0x10000000000000001", 0x1p64},
        {"0x1000000000000000.1", 0x1p60},
        // The ends of the range. Halfway above the largest finite, which is
        // odd, rounds up to 2^1024.
        {"0x1.fffffffffffffp1023", MAX_FINITE},
        {"0x1.fffffffffffff7p1023", MAX_FINITE},
        {"0x1.fffffffffffff7ffp1023", MAX_FINITE},
        {"0x1.fffffffffffff8p1023", INF},
        {"0x1p1024", INF},
        {"-0x1p1024", -INF},
        {"0x1p99999999999999999999", INF},
        {"-0x1p99999999999999999999", -INF},
        {"0x1p-1022", 0x1p-1022},
        {"+0x1p-1022", 0x1p-1022},
        {"0x1.8p-1070", 0x1.8p-1070},
        // Halfway below the smallest subnormal goes to the even zero; just
        // above halfway, three quarters of the step (also as an integer)
        // and a far digit go up to it.
        {"0x1p-1074", MIN_SUBNORMAL},
        {"0x1p-1075", 0.0},
        {"-0x1p-1075", -0.0},
        {"0x1.0000000000001p-1075", MIN_SUBNORMAL},
        {"0x1.8p-1075", MIN_SUBNORMAL},
        {"0x3p-1076", MIN_SUBNORMAL},
        {"0x1.0000000000000000001p-1075", MIN_SUBNORMAL},
        {"0x1p-99999999999", 0.0},
        {"0x1p-99999999999999999999", 0.0},
        {"-0x0.0001p-99999999999", -0.0},
        // Subnormals by steps of 2^-1074: a text m * 2^(s - 1074) with s < 0
        // lies m / 2^-s steps up, and the bits shifted out of m decide the
        // rounding. Debian 12's C library rounds the first and the second of
        // these one step too low.
        // 0x80627162316214 * 2^-1079: five bits out, 10100 = 0.625 of a step,
        // so up from 0x403138b118b10.
        {"0X08062716231621.4P-1075", 0x0.403138b118b11p-1022},
        // 0x56f290a7fabee6 * 2^-1077: three bits out, 110 = 0.75 of a step,
        // so up from 0xade5214ff57dc.
        {"0x56f290a7fAbEe.6p-1073", 0x0.ade5214ff57ddp-1022},
        // 0x8062716231620f * 2^-1079: 01111 = 0.46875 of a step, so down.
        {"0x8062716231620fp-1079", 0x0.403138b118b10p-1022},
        // 0x80627162316210 * 2^-1079: 10000, exactly halfway; 0x403138b118b10
        // is even, so down.
        {"0x80627162316210p-1079", 0x0.403138b118b10p-1022},
        // 0x80627162316230 * 2^-1079: 10000, exactly halfway; 0x403138b118b11
        // is odd, so up to the even 0x403138b118b12.
        {"0x80627162316230p-1079", 0x0.403138b118b12p-1022},
        // 0xfffffffffffff8 * 2^-1078: 2^52 - 0.5 steps, halfway above the
        // largest subnormal, which is odd: up to the smallest normal.
        {"0x0.fffffffffffff8p-1022", 0x1p-1022},
    };
    return cases;
}
