#include "input/record_shape.h"

#include "input/byte_block.h"
#include "input/digit_run.h"
#include "input/eight_digits.h"
#include "input/exact_decimal.h"
#include "input/number_value.h"

#include <bit>
#include <cstring>

bool RecordShape::digitsOf(const Channel& channel, Digits& digits) {
    const FieldText& field = *channel.text;
    const char* const text = field.text;
    const char* const end = storedTextEnd(field);
    // Only a text that reads as it stands, with a point, whose value the
    // exact plain path gave, has its digits at fixed places.
    constexpr std::size_t LONGEST =
        1 + channel_values::WHOLE_DIGITS_MAX + 1 + channel_values::FRACTION_DIGITS_MAX;
    if (!field.isFloating || field.length > LONGEST ||
        field.length != static_cast<std::size_t>(end - text))
        return false;
    const bool signed_ = isSign(*text);
    const DigitRun<char> run = readDigitRun(text + (signed_ ? 1 : 0), end);
    if (!number_value_detail::isPlainRun(run, end)) return false;
    const int wholeCount = run.digits - run.fractionDigits;
    if (!run.point || wholeCount > channel_values::WHOLE_DIGITS_MAX ||
        run.fractionDigits > channel_values::FRACTION_DIGITS_MAX)
        return false;
    digits.negative = *text == '-';
    digits.whole = static_cast<std::uint8_t>(channel.begin + (signed_ ? 1 : 0));
    digits.wholeCount = static_cast<std::uint8_t>(wholeCount);
    digits.fraction = static_cast<std::uint8_t>(digits.whole + wholeCount + 1);
    digits.fractionCount = static_cast<std::uint8_t>(run.fractionDigits);
    return true;
}

std::optional<RecordShape> RecordShape::of(std::span<const unsigned char> record,
                                           const Channel& first, const Channel& second) {
    if constexpr (!ROUNDS_ONCE || std::endian::native != std::endian::little) return std::nullopt;
    if (record.empty() || record.size() > MAX_LENGTH ||
        !record_shape_detail::endsRecord(field_scanner_detail::classOf(record.back())))
        return std::nullopt;
    // The channels' texts first: most records that cannot be served are
    // turned down by their length alone.
    Digits digits[2];
    if (!digitsOf(first, digits[0]) || !digitsOf(second, digits[1])) return std::nullopt;
    if (firstIndexOf<record_shape_detail::QUOTE_BYTES>(record.data(), record.size()) !=
        record.size())
        return std::nullopt;
    for (const Channel* channel : {&first, &second}) {
        if (channel->begin + channel->text->length > record.size() ||
            std::memcmp(record.data() + channel->begin, channel->text->text,
                        channel->text->length) != 0)
            return std::nullopt;
    }

    RecordShape learned;
    learned.length_ = record.size();
    learned.channels_[0] = digits[0];
    learned.channels_[1] = digits[1];
    learned.wide_ = channel_values::wideChannelsOf(digits[0], digits[1]);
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

void RecordShapes::learnNow(std::span<const unsigned char> record,
                            const RecordShape::Channel& first, const RecordShape::Channel& second,
                            const FieldLayout& layout, FieldLayout::RecordEnds ends) {
    // Most records that cannot be served are turned down before any slot
    // is looked at.
    std::optional<RecordShape> shape = RecordShape::of(record, first, second);
    if (!shape) {
        if (failures_ < FAILURES_BEFORE_STRIDE) ++failures_;
        return;
    }
    failures_ = 0;
    shape->setLines(layout.linesOf(ends));
    // The key reads whole blocks, which a short record does not fill.
    unsigned char copy[RecordShape::MAX_LENGTH] = {};
    std::memcpy(copy, record.data(), record.size());
    slots_[slotOf(copy)].shape = *shape;
    // The shapes are tried again from the next record on; only a record
    // served leaves no miss counted, as servedLast() tells.
    misses_ = 1;
}
