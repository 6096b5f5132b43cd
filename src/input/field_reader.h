// Splits the delivered text into fields and converts each to a number.
#pragma once

#include "input/field_scanner.h"
#include "input/field_text.h"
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

    // `width` is 32 or 64.
    static std::int64_t integerValue(const FieldText& field, int width);
    static double decimalValue(const FieldText& field);

  private:
    // A record that no remembered shape serves, read field by field; its
    // shape is remembered when it can be.
    Channels readChannelsByFields();
    // Reads the next field into `field` and returns it; a field skipped
    // leaves `field` as it was.
    template <FieldUse USE = FieldUse::KEPT> const FieldText& scanNext(FieldText& field);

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
};

// Called for every record; a line of a remembered shape is read here, in the
// caller's loop.
inline FieldReader::Channels FieldReader::readChannels() {
    if (input_ != nullptr) {
        Channels channels;
        if (const std::size_t length = shapes_.match(input_->window(), channels)) {
            input_->advance(length);
            return channels;
        }
    }
    return readChannelsByFields();
}
