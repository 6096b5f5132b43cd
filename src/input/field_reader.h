// Splits the delivered text into fields and converts each to a number.
#pragma once

#include "input/text_input.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t FIELD_MAX = 67;

struct FieldText {
    // The stored bytes and a terminating zero byte. Conversions stop at the
    // first zero byte; `length` counts every stored byte.
    char text[FIELD_MAX + 1] = {};
    std::size_t length = 0;
    bool isFloating = false;
};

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
