#include "input/field_reader.h"

#include "input/byte_sources.h"
#include "input/field_scanner.h"
#include "input/number_value.h"

#include <cstring>

FieldReader::Channels FieldReader::readChannelsByFields() {
    if (input_ == nullptr) return {};
    const std::span<const unsigned char> window = input_->window();
    skipField();
    const bool leadingAtHand = textBegin_ != nullptr;
    // The second text goes to a field of its own, so the first one is kept
    // for the memo without a copy.
    const FieldText& firstText = scanNext(field_);
    const unsigned char* const firstBegin = textBegin_;
    const FieldText& secondText = scanNext(secondField_);
    // Both are converted once both are read, so that a conversion does not
    // load the bytes that the scan has only just stored: on the hard
    // benchmark input 1.1 % faster (60 alternating runs), 1.7 % in the
    // 32-bit build.
    Channels channels;
    channels.first = numberValue<float>(firstText);
    channels.second = numberValue<float>(secondText);
    // Bytes read through the input may have come in a new fetch, so only a
    // record read wholly among the bytes at hand can be remembered.
    if (leadingAtHand && firstBegin != nullptr && textBegin_ != nullptr) {
        const unsigned char* const start = window.data();
        const std::span<const unsigned char> record(start, input_->window().data());
        shapes_.learn(
            record, window.size(),
            {static_cast<std::size_t>(firstBegin - start), &field_, channels.first},
            {static_cast<std::size_t>(textBegin_ - start), &secondField_, channels.second});
    }
    return channels;
}

double FieldReader::readDouble() {
    return numberValue<double>(scanNext(field_));
}

float FieldReader::readSingle() {
    return numberValue<float>(scanNext(field_));
}

FieldText FieldReader::nextField() {
    // The scan may leave bytes past the end of the text; a text handed out
    // holds zeros there, as a new one does.
    FieldText field = scanNext(field_);
    std::memset(field.text + field.length, 0, sizeof field.text - field.length);
    return field;
}

template <FieldUse USE> const FieldText& FieldReader::scanNext(FieldText& field) {
    textBegin_ = nullptr;
    if (input_ == nullptr) {
        field.text[0] = '\0';
        field.length = 0;
        field.isFloating = false;
        return field;
    }
    // Nearly every field lies wholly among the bytes at hand and is read
    // there in place; one that reaches past them is read again from its
    // start through the input, which fetches the rest.
    DeliveredBytes delivered(input_->window());
    if (scanField<USE>(delivered, field)) {
        input_->advance(delivered.taken());
        if (delivered.lastPutBack()) input_->giveBack();
        textBegin_ = delivered.textBegin();
        return field;
    }
    InputBytes input(*input_);
    scanField<USE>(input, field);
    return field;
}

void FieldReader::skipField() {
    scanNext<FieldUse::SKIPPED>(field_);
}

std::int64_t FieldReader::integerValue(const FieldText& field, int width) {
    return ::integerValue(field, width);
}

double FieldReader::decimalValue(const FieldText& field) {
    return ::decimalValue(field);
}
