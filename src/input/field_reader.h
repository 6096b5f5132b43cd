// Splits the delivered text into fields and converts each to a number.
#pragma once

#include "input/field_reader_detail.h"
#include "input/field_text.h"
#include "input/text_input.h"

#include <cstddef>
#include <cstdint>
#include <span>

class FieldReader {
  public:
    // Binds the reader to an open input; reads nothing.
    void beginRecord(TextInput& input) { input_ = input.isOpen() ? &input : nullptr; }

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
    [[gnu::noinline]] float readSingleSlow();
    [[gnu::noinline]] void skipFieldSlow();

    TextInput* input_ = nullptr;
};

// Called for nearly every field, so the quick lane is inlined into the
// caller; the byte by byte path stays out of line.
[[gnu::always_inline]] inline float FieldReader::readSingle() {
    if (input_ != nullptr) {
        const std::span<const unsigned char> bytes = input_->buffered();
        const field_reader_detail::QuickSingle quick =
            field_reader_detail::quickSingle(bytes.data(), bytes.data() + bytes.size());
        if (quick.end != nullptr) {
            input_->skip(static_cast<std::size_t>(quick.end - bytes.data()));
            return quick.value;
        }
    }
    return readSingleSlow();
}

[[gnu::always_inline]] inline void FieldReader::skipField() {
    if (input_ != nullptr) {
        const std::span<const unsigned char> bytes = input_->buffered();
        if (const unsigned char* after =
                field_reader_detail::quickSkip(bytes.data(), bytes.data() + bytes.size())) {
            input_->skip(static_cast<std::size_t>(after - bytes.data()));
            return;
        }
    }
    skipFieldSlow();
}
