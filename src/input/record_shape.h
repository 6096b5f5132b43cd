// A memo of the field reader's result for one record: the bytes of a line
// that the reader has read as a whole, with digits where digits were. A
// later line whose bytes match it, digits where digits were and every other
// byte the same, splits into fields exactly as the remembered one did and
// its channels are plain decimals of the same form, so their values can be
// taken from the digits at the known places.
#pragma once

#include "input/field_text.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace record_shape_detail {

// Where a channel's digits stand in a record, before and after its point:
// at most four before it and eight after it.
struct ChannelDigits {
    std::uint8_t whole = 0;
    std::uint8_t wholeCount = 0;
    std::uint8_t fraction = 0;
    std::uint8_t fractionCount = 0;
    bool negative = false;
};

struct ChannelValues {
    float first;
    float second;
};

// Both channels' values from their digits, one channel after the other; the
// plain statement of the step.
ChannelValues valuesOneByOne(const unsigned char* record, const ChannelDigits& first,
                             const ChannelDigits& second);

// What the wide step needs of both channels, worked out once per shape.
struct WideChannels {
    std::uint8_t offsets[4] = {};    // first whole, first fraction, second whole, second fraction
    std::uint64_t shifts[4] = {};    // bits each part moves up by, behind leading zeros
    double scales[2] = {1.0, 1.0};   // 10^k per channel
    double inverses[2] = {1.0, 1.0}; // the double nearest 10^-k
    double signs[2] = {0.0, 0.0};    // -0.0 for a negative channel
};
WideChannels wideChannelsOf(const ChannelDigits& first, const ChannelDigits& second);

#if defined(__SSE2__)
// The same values as valuesOneByOne, both channels at once in SSE2
// registers. Eight bytes from each part's first digit on must be readable.
ChannelValues valuesTogether(const unsigned char* record, const WideChannels& channels);
#endif

} // namespace record_shape_detail

class RecordShape {
  public:
    // Longest record remembered, in bytes; a multiple of eight.
    static constexpr std::size_t MAX_LENGTH = 64;

    // A record's two channels: where the channel's text begins in the
    // record, its text, and the value the reader gave it.
    struct Channel {
        std::size_t begin;
        const FieldText* text;
        float value;
    };

    // Remembers `record`, the bytes the reader took for one record, when it
    // ends with its line end and has the form the memo can serve; keeps the
    // shape remembered before and returns false otherwise.
    bool learn(std::span<const unsigned char> record, const Channel& first, const Channel& second);

    struct Match {
        std::size_t length = 0; // 0: the bytes do not begin with the shape
        float first = 0.0f;
        float second = 0.0f;
    };
    // The record at the start of `bytes`, when it has the remembered shape.
    Match match(std::span<const unsigned char> bytes) const;

  private:
    static constexpr std::size_t BLOCKS = MAX_LENGTH / 16;

    using Digits = record_shape_detail::ChannelDigits;
    bool digitsOf(const Channel& channel, Digits& digits) const;

    unsigned char pattern_[MAX_LENGTH] = {}; // the bytes that must be the same
    std::uint32_t fixed_[BLOCKS] = {};       // per block, where they stand
    std::uint32_t digits_[BLOCKS] = {};      // per block, where digits must stand
    std::size_t length_ = 0;                 // 0: nothing remembered
    Digits channels_[2];
    record_shape_detail::WideChannels wide_;
};

// The shapes of the last records that could be remembered, each in a slot
// chosen by a key from its first bytes: where the digits and the first line
// end stand. Samples take either sign at random, so a file's lines come in
// a few shapes, and the key picks the one that may fit without trying the
// others. A file whose lines have no shape that repeats costs one quick
// test per record.
class RecordShapes {
  public:
    RecordShape::Match match(std::span<const unsigned char> bytes);
    void learn(std::span<const unsigned char> record, const RecordShape::Channel& first,
               const RecordShape::Channel& second);

  private:
    static constexpr unsigned SLOT_BITS = 6;
    // Bytes a key is taken from; a record has at least these at hand when
    // a shape can fit it.
    static constexpr std::size_t KEY_BYTES = 32;
    // After this many records in a row that no shape served, the shapes are
    // tried again only once a new one has been learned.
    static constexpr unsigned MISSES_BEFORE_PAUSE = 16;

    static std::size_t slotOf(const unsigned char* bytes);

    RecordShape shapes_[std::size_t{1} << SLOT_BITS];
    unsigned misses_ = MISSES_BEFORE_PAUSE; // nothing learned yet
};
