// A memo of the field reader's result for one record: the bytes of a line
// that the reader has read as a whole, with digits where digits were. A
// later line whose bytes match it, digits where digits were and every other
// byte the same, splits into fields exactly as the remembered one did and
// its channels are decimals of the same form, so their values can be taken
// from the digits at the known places. Two forms are remembered, each by a
// memo of its own: plain decimals of a few digits, valued both at once by
// the wide step, and the exponent forms that printf's %e writes, valued one
// by one by the number stage from the places of their parts.
#pragma once

#include "input/byte_block.h"
#include "input/channel_values.h"
#include "input/field_layout.h"
#include "input/field_scanner.h"
#include "input/field_text.h"
#include "input/number_value.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace record_shape_detail {

using field_scanner_detail::ByteClass;
using field_scanner_detail::classOf;

// A remembered record ends at a byte of the class LINE_END: after one the
// field scanner reads nothing more, so the record's own bytes tell where it
// ends. A lone CR ends a line too, but after it the scanner reads the next
// byte, for an LF that would join it: a record ending at one ends where that
// byte says, which a later line of the same bytes need not repeat, so such
// records are left to the reader.
constexpr bool endsRecord(ByteClass kind) {
    return kind == field_scanner_detail::LINE_END;
}
inline constexpr auto RECORD_END_BYTES = field_scanner_detail::bytesOf<endsRecord>();

// The bytes of the block that end a remembered record.
inline std::uint32_t recordEndMask(const unsigned char* block) {
    std::uint32_t mask = 0;
    for (const unsigned char byte : RECORD_END_BYTES)
        mask |= equalMask(block, byte);
    return mask;
}

// A quote can make a field's text differ from its bytes; a record with a
// byte that quotes is left to the reader.
constexpr bool quotes(ByteClass kind) {
    return kind == field_scanner_detail::QUOTE;
}
inline constexpr auto QUOTE_BYTES = field_scanner_detail::bytesOf<quotes>();

// A line whose bytes match a remembered one, digits where digits were,
// splits into the same fields only while every digit is of one class, a
// plain one, so that a channel's text is its bytes.
constexpr bool digitsShareAClass() {
    for (unsigned char digit = '0'; digit <= '9'; ++digit)
        if (classOf(digit) != field_scanner_detail::ORDINARY) return false;
    return true;
}
static_assert(digitsShareAClass());

// COUNT bytes that only take room, and none for a COUNT of 0.
template <std::size_t COUNT> struct Room {
    unsigned char bytes[COUNT] = {};
};
template <> struct Room<0> {};

} // namespace record_shape_detail

// A channel of the record a memo learns: where its text begins in the
// record, its text, and the value the reader gave it.
struct LearnedChannel {
    std::size_t begin;
    const FieldText* text;
    float value;
};

// Channels of plain decimals, at most four digits before the point and
// eight after it: valued both at once by the wide step.
struct PlainDecimalChannels {
    // Longest record remembered, and the bytes a key is taken from.
    static constexpr std::size_t MAX_LENGTH = 64;
    static constexpr std::size_t KEY_BYTES = 32;

    static std::optional<PlainDecimalChannels> of(const LearnedChannel& first,
                                                  const LearnedChannel& second);
    [[gnu::always_inline]] channel_values::ChannelValues values(const unsigned char* record) const {
#if defined(__SSE2__)
        return channel_values::valuesSse2(record, wide);
#else
        return channel_values::valuesScalar(record, digits[0], digits[1]);
#endif
    }

    channel_values::ChannelDigits digits[2];
    channel_values::WideChannels wide;
};

// Channels of an exponent form, as printf's %e writes them with a fixed
// count of digits (numpy's savetxt, Octave): valued one by one by the number
// stage from where their parts stand. Such lines are long, and lines that
// differ only in the sign of the second channel differ only past the first
// 32 bytes, so the key looks twice as far.
struct ExponentChannels {
    static constexpr std::size_t MAX_LENGTH = 128;
    static constexpr std::size_t KEY_BYTES = 64;

    static std::optional<ExponentChannels> of(const LearnedChannel& first,
                                              const LearnedChannel& second);
    channel_values::ChannelValues values(const unsigned char* record) const;

    // A channel's text after its sign, from `begin` to `end` in the record.
    struct Place {
        std::uint8_t begin = 0;
        std::uint8_t end = 0;
        DecimalParts parts;
        bool negative = false;
    };
    Place places[2];
};

// What became of a record offered to a memo to learn: passed over without
// a look (too near the end of the bytes at hand, or between strides),
// learned, or looked at and found no shape the memo serves.
enum class Learning { PASSED_OVER, LEARNED, REFUSED };

template <typename CHANNELS> class RecordShapeOf {
  public:
    // Longest record remembered, in bytes; whole blocks, as a record is
    // checked a block at a time.
    static constexpr std::size_t MAX_LENGTH = CHANNELS::MAX_LENGTH;
    static_assert(MAX_LENGTH % BLOCK_SIZE == 0);

    // The shape of `record`, the bytes the reader took for one record, when
    // it ends at a byte that ends a remembered record and has the form the
    // memo can serve.
    static std::optional<RecordShapeOf> of(std::span<const unsigned char> record,
                                           const LearnedChannel& first,
                                           const LearnedChannel& second);

    // The length of the record at the start of `bytes` when it has the
    // remembered shape, with its channels in `values`; 0 otherwise. (The
    // values come apart from the length: a 32-bit build would otherwise move
    // them through memory in a way that stalls each record.)
    std::size_t match(std::span<const unsigned char> bytes,
                      channel_values::ChannelValues& values) const;

    // The length of a record of this shape, and its lines, those of the
    // record learned.
    std::size_t length() const { return length_; }
    const FieldLayout::RecordLines& lines() const { return lines_; }
    void setLines(const FieldLayout::RecordLines& lines) { lines_ = lines; }

  private:
    // Each byte of a record of this shape lies from its lowest up by its
    // span: a digit from "0" by 9, every other byte of the record is itself
    // (a span of 0); past the record anything goes.
    alignas(BLOCK_SIZE) unsigned char lowest_[MAX_LENGTH] = {};
    alignas(BLOCK_SIZE) unsigned char spans_[MAX_LENGTH] = {};
    std::size_t length_ = 0; // 0: nothing remembered
    CHANNELS channels_;
    // After the channels' steps, which load their constants from aligned
    // places.
    FieldLayout::RecordLines lines_;
};

using RecordShape = RecordShapeOf<PlainDecimalChannels>;

// The shapes of the last records that could be remembered, each in a slot
// chosen by a key from its first bytes: where the digits and the first line
// end stand. Samples take either sign at random, so a file's lines come in
// a few shapes, and the key picks the one that may fit without trying the
// others. A file whose lines have no shape that repeats costs one quick
// test per record.
template <typename CHANNELS> class RecordShapesOf {
  public:
    using Shape = RecordShapeOf<CHANNELS>;
    // The bytes at hand from a record's start on that let every shape be
    // tried on it: the longest shape and a block past it.
    static constexpr std::size_t AT_HAND_FOR_ANY_SHAPE = Shape::MAX_LENGTH + BLOCK_SIZE;
    // The shape of the record at the start of `bytes`, with its channels in
    // `values`, or nullptr when none fits.
    const Shape* match(std::span<const unsigned char> bytes, channel_values::ChannelValues& values);
    // `atHand` counts the bytes that were at hand from the record's start
    // on, when match() was asked; `ends` tells how its fields ended, as
    // `layout` counted them.
    Learning learn(std::span<const unsigned char> record, std::size_t atHand,
                   const LearnedChannel& first, const LearnedChannel& second,
                   const FieldLayout& layout, FieldLayout::RecordEnds ends) {
        return looksAt(atHand) ? learnNow(record, first, second, layout, ends)
                               : Learning::PASSED_OVER;
    }
    // The two steps of learn(), for a reader that reads a record otherwise
    // when no memo looks at it: whether the memo looks at the record it is
    // offered next, counted as passed over when it does not; and the look.
    bool looksAt(std::size_t atHand);
    Learning learnNow(std::span<const unsigned char> record, const LearnedChannel& first,
                      const LearnedChannel& second, const FieldLayout& layout,
                      FieldLayout::RecordEnds ends);
    // Whether the last match() served its record, and the lines of the
    // record it served last.
    bool servedLast() const { return misses_ == 0; }
    const FieldLayout::RecordLines& servedLines() const { return slots_[lastSlot_].shape.lines(); }
    // Whether match() passes over the records until a new shape is learned.
    bool paused() const { return misses_ >= MISSES_BEFORE_PAUSE; }

  private:
    static constexpr unsigned SLOT_BITS = 6;
    // Bytes a key is taken from; a record has at least these at hand when
    // a shape can fit it.
    static constexpr std::size_t KEY_BYTES = CHANNELS::KEY_BYTES;
    static_assert(KEY_BYTES % BLOCK_SIZE == 0 && KEY_BYTES <= 64 && KEY_BYTES <= Shape::MAX_LENGTH);
    // After this many records in a row that no shape served, the shapes are
    // tried again only once a new one has been learned.
    static constexpr unsigned MISSES_BEFORE_PAUSE = 16;

    // After this many records in a row that could not be remembered, or
    // whose shapes served none, one in LEARN_STRIDE is looked at until a
    // record is served again: on a file of mixed forms the attempts cost
    // more than they ever bring.
    static constexpr unsigned FAILURES_BEFORE_STRIDE = 64;
    static constexpr unsigned LEARN_STRIDE = 32;

    static std::size_t slotOf(const unsigned char* bytes);

    // Each slot takes a power of two bytes, so that the one a key picks is
    // found with a shift, not a multiplication, on the way to every record
    // served.
    struct Slot {
        Shape shape;
        [[no_unique_address]] record_shape_detail::Room<std::bit_ceil(sizeof(Shape)) -
                                                        sizeof(Shape)>
            room;
    };
    static_assert(std::has_single_bit(sizeof(Slot)));
    Slot slots_[std::size_t{1} << SLOT_BITS];
    unsigned misses_ = MISSES_BEFORE_PAUSE; // nothing learned yet
    std::size_t lastSlot_ = 0;              // the slot that served last
    unsigned failures_ = 0; // since a record was served, up to FAILURES_BEFORE_STRIDE
    unsigned strided_ = 0;  // records passed over since, wrapping
};

// Called for every record, so defined here to be inlined into the reader.

template <typename CHANNELS>
inline std::size_t RecordShapeOf<CHANNELS>::match(std::span<const unsigned char> bytes,
                                                  channel_values::ChannelValues& values) const {
    // Every block is looked at whole, and a channel's digits eight bytes at
    // once.
    if (length_ == 0 || bytes.size() < length_ + BLOCK_SIZE) return 0;
    const unsigned char* const record = bytes.data();
    if (!allWithin(record, lowest_, spans_, (length_ + BLOCK_SIZE - 1) / BLOCK_SIZE)) return 0;
    values = channels_.values(record);
    return length_;
}

template <typename CHANNELS>
inline std::size_t RecordShapesOf<CHANNELS>::slotOf(const unsigned char* bytes) {
    // In one register of either build where the key's bytes allow.
    using Mask = std::conditional_t<KEY_BYTES <= 32, std::uint32_t, std::uint64_t>;
    Mask digits = 0;
    Mask ends = 0;
    // Unrolled, so that each block's masks move to their places by shifts
    // of known width.
#pragma GCC unroll 4
    for (std::size_t at = 0; at < KEY_BYTES; at += BLOCK_SIZE) {
        digits |= Mask{digitMask(bytes + at)} << at;
        ends |= Mask{record_shape_detail::recordEndMask(bytes + at)} << at;
    }
    // A remembered record ends at a byte that ends one, so up to the first
    // of them the bytes belong to the record; past it they may not, so the
    // key does not look there. `own` has the bits up to that end and its
    // own, or all bits where there is none.
    const Mask own = ends ^ (ends - 1);
    const Mask key = (digits | ends) & own;
    // The top bits of the product by 2^bits over the golden ratio.
    constexpr Mask GOLDEN = sizeof(Mask) == 4 ? Mask(0x9E3779B1U) : Mask(0x9E3779B97F4A7C15U);
    return static_cast<std::size_t>((key * GOLDEN) >> (8 * sizeof(Mask) - SLOT_BITS));
}

template <typename CHANNELS> inline bool RecordShapesOf<CHANNELS>::looksAt(std::size_t atHand) {
    // A record too near the end of the bytes at hand for any shape to be
    // tried was most likely missed for that alone, once shapes are known.
    if (atHand < AT_HAND_FOR_ANY_SHAPE && misses_ < MISSES_BEFORE_PAUSE) return false;
    return failures_ != FAILURES_BEFORE_STRIDE || ++strided_ % LEARN_STRIDE == 0;
}

template <typename CHANNELS>
inline const RecordShapeOf<CHANNELS>*
RecordShapesOf<CHANNELS>::match(std::span<const unsigned char> bytes,
                                channel_values::ChannelValues& values) {
    if (paused()) return nullptr;
    // Too few bytes at hand for a key: no shape serves the record.
    if (bytes.size() < KEY_BYTES) {
        ++misses_;
        return nullptr;
    }
    // The key picks the slot for every record. Where a sample's sign
    // changes at random, as in every real take, a guess that a line has the
    // shape of the line before misses most of the time, and each miss costs
    // more than the key.
    const std::size_t slot = slotOf(bytes.data());
    if (slots_[slot].shape.match(bytes, values) != 0) {
        lastSlot_ = slot;
        misses_ = 0;
        failures_ = 0;
        return &slots_[slot].shape;
    }
    ++misses_;
    return nullptr;
}

using RecordShapes = RecordShapesOf<PlainDecimalChannels>;
using ExponentShapes = RecordShapesOf<ExponentChannels>;

extern template class RecordShapeOf<PlainDecimalChannels>;
extern template class RecordShapeOf<ExponentChannels>;
extern template class RecordShapesOf<PlainDecimalChannels>;
extern template class RecordShapesOf<ExponentChannels>;
