// A memo of the field reader's result for one record: the bytes of a line
// that the reader has read as a whole, with digits where digits were. A
// later line whose bytes match it, digits where digits were and every other
// byte the same, splits into fields exactly as the remembered one did and
// its channels are plain decimals of the same form, so their values can be
// taken from the digits at the known places.
#pragma once

#include "input/byte_block.h"
#include "input/channel_values.h"
#include "input/field_layout.h"
#include "input/field_scanner.h"
#include "input/field_text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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

class RecordShape {
  public:
    // Longest record remembered, in bytes; whole blocks, as a record is
    // checked a block at a time.
    static constexpr std::size_t MAX_LENGTH = 64;
    static_assert(MAX_LENGTH % BLOCK_SIZE == 0);

    // A record's two channels: where the channel's text begins in the
    // record, its text, and the value the reader gave it.
    struct Channel {
        std::size_t begin;
        const FieldText* text;
        float value;
    };

    // The shape of `record`, the bytes the reader took for one record, when
    // it ends at a byte that ends a remembered record and has the form the
    // memo can serve.
    static std::optional<RecordShape> of(std::span<const unsigned char> record,
                                         const Channel& first, const Channel& second);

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
    using Digits = channel_values::ChannelDigits;
    static bool digitsOf(const Channel& channel, Digits& digits);

    // Each byte of a record of this shape lies from its lowest up by its
    // span: a digit from "0" by 9, every other byte of the record is itself
    // (a span of 0); past the record anything goes.
    alignas(BLOCK_SIZE) unsigned char lowest_[MAX_LENGTH] = {};
    alignas(BLOCK_SIZE) unsigned char spans_[MAX_LENGTH] = {};
    std::size_t length_ = 0; // 0: nothing remembered
    Digits channels_[2];
    channel_values::WideChannels wide_;
    // After the channels' steps, which load their constants from aligned
    // places.
    FieldLayout::RecordLines lines_;
};

// The shapes of the last records that could be remembered, each in a slot
// chosen by a key from its first bytes: where the digits and the first line
// end stand. Samples take either sign at random, so a file's lines come in
// a few shapes, and the key picks the one that may fit without trying the
// others. A file whose lines have no shape that repeats costs one quick
// test per record.
class RecordShapes {
  public:
    // The shape of the record at the start of `bytes`, with its channels in
    // `values`, or nullptr when none fits.
    const RecordShape* match(std::span<const unsigned char> bytes,
                             channel_values::ChannelValues& values);
    // `atHand` counts the bytes that were at hand from the record's start
    // on, when match() was asked; `ends` tells how its fields ended, as
    // `layout` counted them.
    void learn(std::span<const unsigned char> record, std::size_t atHand,
               const RecordShape::Channel& first, const RecordShape::Channel& second,
               const FieldLayout& layout, FieldLayout::RecordEnds ends);
    // Whether the last match() served its record, and the lines of the
    // record it served last.
    bool servedLast() const { return misses_ == 0; }
    const FieldLayout::RecordLines& servedLines() const { return slots_[lastSlot_].shape.lines(); }

  private:
    void learnNow(std::span<const unsigned char> record, const RecordShape::Channel& first,
                  const RecordShape::Channel& second, const FieldLayout& layout,
                  FieldLayout::RecordEnds ends);
    static constexpr unsigned SLOT_BITS = 6;
    // Bytes a key is taken from; a record has at least these at hand when
    // a shape can fit it.
    static constexpr std::size_t KEY_BYTES = 32;
    // After this many records in a row that no shape served, the shapes are
    // tried again only once a new one has been learned.
    static constexpr unsigned MISSES_BEFORE_PAUSE = 16;

    // After this many records in a row that could not be remembered, one
    // in LEARN_STRIDE is looked at until one is remembered again: on a file
    // of mixed forms the attempts cost more than they ever bring.
    static constexpr unsigned FAILURES_BEFORE_STRIDE = 64;
    static constexpr unsigned LEARN_STRIDE = 32;

    static std::size_t slotOf(const unsigned char* bytes);

    // Each slot takes a power of two bytes, so that the one a key picks is
    // found with a shift, not a multiplication, on the way to every record
    // served.
    struct Slot {
        RecordShape shape;
        [[no_unique_address]] record_shape_detail::Room<std::bit_ceil(sizeof(RecordShape)) -
                                                        sizeof(RecordShape)>
            room;
    };
    static_assert(std::has_single_bit(sizeof(Slot)));
    Slot slots_[std::size_t{1} << SLOT_BITS];
    unsigned misses_ = MISSES_BEFORE_PAUSE; // nothing learned yet
    std::size_t lastSlot_ = 0;              // the slot that served last
    unsigned failures_ = 0;                 // in a row, up to FAILURES_BEFORE_STRIDE
    unsigned strided_ = 0;                  // records passed over since, wrapping
};

// Called for every record, so defined here to be inlined into the reader.

inline std::size_t RecordShape::match(std::span<const unsigned char> bytes,
                                      channel_values::ChannelValues& values) const {
    // Every block is looked at whole, and a channel's digits eight bytes at
    // once.
    if (length_ == 0 || bytes.size() < length_ + BLOCK_SIZE) return 0;
    const unsigned char* const record = bytes.data();
    if (!allWithin(record, lowest_, spans_, (length_ + BLOCK_SIZE - 1) / BLOCK_SIZE)) return 0;
#if defined(__SSE2__)
    values = channel_values::valuesSse2(record, wide_);
#else
    values = channel_values::valuesScalar(record, channels_[0], channels_[1]);
#endif
    return length_;
}

inline std::size_t RecordShapes::slotOf(const unsigned char* bytes) {
    const std::uint32_t digits = digitMask(bytes) | digitMask(bytes + BLOCK_SIZE) << BLOCK_SIZE;
    using record_shape_detail::recordEndMask;
    const std::uint32_t ends = recordEndMask(bytes) | recordEndMask(bytes + BLOCK_SIZE)
                                                          << BLOCK_SIZE;
    // A remembered record ends at a byte that ends one, so up to the first
    // of them the bytes belong to the record; past it they may not, so the
    // key does not look there.
    const std::uint32_t firstEnd = ends & (0 - ends);
    const std::uint32_t own = firstEnd == 0 ? ~std::uint32_t{0} : (firstEnd << 1) - 1;
    const std::uint32_t key = (digits & own) | firstEnd;
    return (key * 0x9E3779B1U) >> (32 - SLOT_BITS);
}

inline void RecordShapes::learn(std::span<const unsigned char> record, std::size_t atHand,
                                const RecordShape::Channel& first,
                                const RecordShape::Channel& second, const FieldLayout& layout,
                                FieldLayout::RecordEnds ends) {
    // A record too near the end of the bytes at hand for any shape to be
    // tried was most likely missed for that alone, once shapes are known.
    if (atHand < RecordShape::MAX_LENGTH + BLOCK_SIZE && misses_ < MISSES_BEFORE_PAUSE) return;
    if (failures_ == FAILURES_BEFORE_STRIDE && ++strided_ % LEARN_STRIDE != 0) return;
    learnNow(record, first, second, layout, ends);
}

inline const RecordShape* RecordShapes::match(std::span<const unsigned char> bytes,
                                              channel_values::ChannelValues& values) {
    if (misses_ >= MISSES_BEFORE_PAUSE) return nullptr;
    // Too few bytes at hand for a key: no shape serves the record.
    if (bytes.size() < KEY_BYTES) {
        ++misses_;
        return nullptr;
    }
    // A sample's sign changes only now and then, so most lines have the
    // shape of the line before: that one is tried before the key is taken.
    // Both tries go through one call, which the compiler then inlines into
    // the run's loop; a call for each would not be.
    std::size_t slot = lastSlot_;
    for (bool keyed = false;; keyed = true) {
        if (slots_[slot].shape.match(bytes, values) != 0) {
            lastSlot_ = slot;
            misses_ = 0;
            return &slots_[slot].shape;
        }
        if (keyed) break;
        const std::size_t key = slotOf(bytes.data());
        if (key == slot) break;
        slot = key;
    }
    ++misses_;
    return nullptr;
}
