// The channel fields whose text is not a number in whole, as the reader
// meets them: how many, and the first of them with its place. Such a field
// reads as the value of its readable beginning, or 0.
#pragma once

#include "input/field_layout.h"
#include "input/field_text.h"

#include <cstdint>

class NonNumbers {
  public:
    // A field at `at` that reads as `value`.
    void note(const FieldText& field, FieldLayout::Position at, float value) {
        if (count_++ == 0) {
            first_ = field;
            firstAt_ = at;
            firstValue_ = value;
        }
    }

    // Bounded as the fields are (FieldLayout).
    std::uint32_t count() const { return count_; }
    const FieldText& first() const { return first_; }
    FieldLayout::Position firstAt() const { return firstAt_; }
    float firstValue() const { return firstValue_; }

  private:
    std::uint32_t count_ = 0;
    FieldText first_;
    FieldLayout::Position firstAt_;
    float firstValue_ = 0.0f;
};
