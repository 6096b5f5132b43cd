// Splits the delivered text into fields and converts each to a number.
#pragma once

#include "input/field_layout.h"
#include "input/field_scanner.h"
#include "input/field_text.h"
#include "input/non_numbers.h"
#include "input/number_value.h"
#include "input/record_shape.h"
#include "input/text_input.h"

#include <cstdint>

class FieldReader {
  public:
    // Binds the reader to an open input; reads nothing.
    void beginRecord(TextInput& input) { input_ = input.isOpen() ? &input : nullptr; }

    using Channels = channel_values::ChannelValues;
    // One whole record as the run needs it: the leading field read past,
    // then both channels in single precision.
    Channels readChannels();

    double readDouble();
    float readSingle();
    FieldText nextField();
    // Reads past the next field as nextField() would, for a value that is
    // not needed.
    void skipField();

    // How the fields read so far stand in lines.
    const FieldLayout& layout() const { return layout_; }
    // The channel fields read by readChannels() whose text is not a number
    // in whole. A field that the data no longer held is no such field: its
    // record is unfinished, which the layout tells.
    const NonNumbers& nonNumbers() const { return nonNumbers_; }
    // The line of the first (0) or the second (1) channel of the record
    // that readChannels() has just read.
    std::uint32_t channelLine(std::size_t which) const {
        return layout_.lineInLastRecord(1 + which,
                                        shapes_.servedLast() ? &shapes_.servedLines() : nullptr);
    }

  private:
    // A record that no remembered shape serves, read field by field; its
    // shape is remembered when it can be.
    Channels readChannelsByFields();
    struct NothingToDo {
        void operator()() const {}
    };
    // Reads the next field into `field` and returns how it ended, for the
    // layout to count; a field skipped leaves `field` as it was. Where the
    // field is read through the input, `beforeFetching` is called first:
    // a fetch replaces the bytes at hand.
    template <FieldUse USE = FieldUse::KEPT, typename BeforeFetching = NothingToDo>
    FieldEnd scanNext(FieldText& field, BeforeFetching beforeFetching = {});
    // Shows `field`, read in place from `begin` on, as the input has it.
    void showInPlace(FieldText& field, const unsigned char* begin) const;
    // The channels of the record just read that are not numbers in whole;
    // the first channel read in place stands at `firstInPlace`.
    void noteNonNumbers(Reading<float> first, Reading<float> second, FieldLayout::RecordEnds ends,
                        const unsigned char* firstInPlace);

    TextInput* input_ = nullptr;
    // Written anew for every field; kept here so that no field text is
    // cleared or copied on the way to its conversion. A record's second
    // channel goes to the second.
    FieldText field_;
    FieldText secondField_;
    // Where the last field's text began among the bytes at hand, or nullptr
    // when it was read through the input.
    const unsigned char* textBegin_ = nullptr;
    // The shapes of the last records that could be remembered: a cache of
    // what the reader gave for them, never a state of the text.
    RecordShapes shapes_;
    FieldLayout layout_;
    NonNumbers nonNumbers_;
};

// Called for every record; a line of a remembered shape is read here, in the
// caller's loop.
inline FieldReader::Channels FieldReader::readChannels() {
    if (input_ != nullptr) {
        Channels channels;
        if (const RecordShape* shape = shapes_.match(input_->window(), channels)) {
            input_->advance(shape->length());
            // Its lines are those of the record the memo learned.
            layout_.addServed(shape->lines());
            return channels;
        }
    }
    return readChannelsByFields();
}
