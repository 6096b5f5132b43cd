#include "input/record_shape.h"

#include "input/byte_block.h"
#include "input/digit_run.h"
#include "input/eight_digits.h"
#include "input/exact_decimal.h"
#include "input/number_value.h"

#include <bit>
#include <cstring>

namespace {

// The text of a learned channel after its sign, when it is a floating text
// that reads as it stands (no zero byte ends it early): the only texts whose
// parts stand at fixed places. `at` is where that text begins in the record.
struct ChannelText {
    const char* begin;
    const char* end;
    std::size_t at;
    bool negative;
};

std::optional<ChannelText> channelTextOf(const LearnedChannel& channel) {
    const FieldText& field = *channel.text;
    const char* const text = field.text;
    const char* const end = storedTextEnd(field);
    if (!field.isFloating || field.length != static_cast<std::size_t>(end - text))
        return std::nullopt;
    const std::size_t sign = isSign(*text) ? 1 : 0;
    return ChannelText{text + sign, end, channel.begin + sign, isMinus(*text)};
}

// Where a channel's digits stand, when its text is a plain decimal the
// wide step takes.
bool plainDigitsOf(const LearnedChannel& channel, channel_values::ChannelDigits& digits) {
    // Most channels that cannot be taken are turned down by their length.
    constexpr std::size_t LONGEST =
        1 + channel_values::WHOLE_DIGITS_MAX + 1 + channel_values::FRACTION_DIGITS_MAX;
    if (channel.text->length > LONGEST) return false;
    const std::optional<ChannelText> text = channelTextOf(channel);
    if (!text) return false;
    // Only a text with a point whose value the exact plain path gave.
    const DigitRun<char> run = readDigitRun(text->begin, text->end);
    if (!number_value_detail::isPlainRun(run, text->end)) return false;
    const int wholeCount = run.digits - run.fractionDigits;
    if (!run.point || wholeCount > channel_values::WHOLE_DIGITS_MAX ||
        run.fractionDigits > channel_values::FRACTION_DIGITS_MAX)
        return false;
    digits.negative = text->negative;
    digits.whole = static_cast<std::uint8_t>(text->at);
    digits.wholeCount = static_cast<std::uint8_t>(wholeCount);
    digits.fraction = static_cast<std::uint8_t>(digits.whole + wholeCount + 1);
    digits.fractionCount = static_cast<std::uint8_t>(run.fractionDigits);
    return true;
}

// Where a channel's parts stand, when its text is an exponent form that is
// read at once with every digit kept.
bool exponentPlaceOf(const LearnedChannel& channel, ExponentChannels::Place& place) {
    const std::optional<ChannelText> text = channelTextOf(channel);
    if (!text) return false;
    // The stored text has room for every byte a number read at once loads.
    const std::optional<DecimalParts> parts = decimalPartsOf(text->begin, text->end);
    // A plain decimal of many digits is mostly the shortest form of its
    // value, whose length changes from line to line: left to the reader.
    if (!parts || parts->exponentCount == 0) return false;
    place.begin = static_cast<std::uint8_t>(text->at);
    place.end =
        static_cast<std::uint8_t>(text->at + static_cast<std::size_t>(text->end - text->begin));
    place.parts = *parts;
    place.negative = text->negative;
    return true;
}

} // namespace

std::optional<PlainDecimalChannels> PlainDecimalChannels::of(const LearnedChannel& first,
                                                             const LearnedChannel& second) {
    PlainDecimalChannels channels;
    if (!plainDigitsOf(first, channels.digits[0]) || !plainDigitsOf(second, channels.digits[1]))
        return std::nullopt;
    channels.wide = channel_values::wideChannelsOf(channels.digits[0], channels.digits[1]);
    return channels;
}

std::optional<ExponentChannels> ExponentChannels::of(const LearnedChannel& first,
                                                     const LearnedChannel& second) {
    ExponentChannels channels;
    if (!exponentPlaceOf(first, channels.places[0]) || !exponentPlaceOf(second, channels.places[1]))
        return std::nullopt;
    return channels;
}

namespace {

// A channel's value from where its parts stand in the record's bytes; both
// channels' steps are built into the record's, so that neither is a call.
[[gnu::always_inline]] inline float valueOfPlace(const char* bytes,
                                                 const ExponentChannels::Place& place) {
    return static_cast<float>(
        decimalOfParts<float>(bytes + place.begin, bytes + place.end, place.parts, place.negative));
}

} // namespace

channel_values::ChannelValues ExponentChannels::values(const unsigned char* record) const {
    const char* const bytes = static_cast<const char*>(static_cast<const void*>(record));
    return {valueOfPlace(bytes, places[0]), valueOfPlace(bytes, places[1])};
}

template <typename CHANNELS>
std::optional<RecordShapeOf<CHANNELS>>
RecordShapeOf<CHANNELS>::of(std::span<const unsigned char> record, const LearnedChannel& first,
                            const LearnedChannel& second) {
    if constexpr (!ROUNDS_ONCE || std::endian::native != std::endian::little) return std::nullopt;
    if (record.empty() || record.size() > MAX_LENGTH ||
        !record_shape_detail::endsRecord(field_scanner_detail::classOf(record.back())))
        return std::nullopt;
    // The channels' texts first: most records that cannot be served are
    // turned down by their length alone.
    const std::optional<CHANNELS> channels = CHANNELS::of(first, second);
    if (!channels) return std::nullopt;
    if (firstIndexOf<record_shape_detail::QUOTE_BYTES>(record.data(), record.size()) !=
        record.size())
        return std::nullopt;
    for (const LearnedChannel* channel : {&first, &second}) {
        if (channel->begin + channel->text->length > record.size() ||
            std::memcmp(record.data() + channel->begin, channel->text->text,
                        channel->text->length) != 0)
            return std::nullopt;
    }

    RecordShapeOf learned;
    learned.length_ = record.size();
    learned.channels_ = *channels;
    std::memset(learned.spans_, 0xFF, sizeof learned.spans_);
    for (std::size_t i = 0; i < record.size(); ++i) {
        const bool digit = isDecimalDigit(record[i]);
        learned.lowest_[i] = digit ? '0' : record[i];
        learned.spans_[i] = digit ? '9' - '0' : 0;
    }
    // The memo must give back what the reader gave for the record it learned.
    unsigned char copy[MAX_LENGTH + BLOCK_SIZE] = {};
    std::memcpy(copy, record.data(), record.size());
    channel_values::ChannelValues again{};
    if (learned.match({copy, sizeof copy}, again) != record.size() ||
        std::bit_cast<std::uint32_t>(again.first) != std::bit_cast<std::uint32_t>(first.value) ||
        std::bit_cast<std::uint32_t>(again.second) != std::bit_cast<std::uint32_t>(second.value))
        return std::nullopt;
    return learned;
}

template <typename CHANNELS>
Learning RecordShapesOf<CHANNELS>::learnNow(std::span<const unsigned char> record,
                                            const LearnedChannel& first,
                                            const LearnedChannel& second, const FieldLayout& layout,
                                            FieldLayout::RecordEnds ends) {
    // Most records that cannot be served are turned down before any slot
    // is looked at. A shape learned counts as a failure too until a record
    // is served: on a file whose lines seldom repeat a shape, learning each
    // costs more than the few records it serves.
    if (failures_ < FAILURES_BEFORE_STRIDE) ++failures_;
    std::optional<Shape> shape = Shape::of(record, first, second);
    if (!shape) return Learning::REFUSED;
    shape->setLines(layout.linesOf(ends));
    // The key reads whole blocks, which a short record does not fill.
    unsigned char copy[Shape::MAX_LENGTH] = {};
    std::memcpy(copy, record.data(), record.size());
    slots_[slotOf(copy)].shape = *shape;
    // The shapes are tried again from the next record on; only a record
    // served leaves no miss counted, as servedLast() tells.
    misses_ = 1;
    return Learning::LEARNED;
}

template class RecordShapeOf<PlainDecimalChannels>;
template class RecordShapeOf<ExponentChannels>;
template class RecordShapesOf<PlainDecimalChannels>;
template class RecordShapesOf<ExponentChannels>;
