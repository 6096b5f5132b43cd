// One record's two channel values as a 4-byte frame of 16-bit samples.
#pragma once

#include <array>
#include <cstdint>

inline constexpr float FULL_SCALE = 32767.0f;
// The sample for every value without a representable result.
inline constexpr std::int16_t OUT_OF_RANGE_SAMPLE = -32768;

using Frame = std::array<unsigned char, 4>;

std::int16_t encodeChannel(float value);
// First channel low byte, high byte, then the second channel likewise.
Frame encodeFrame(float first, float second);
