// Fields read one at a time through the step the field reader takes for each
// field of a record, for the checks and measurements of the field splitting
// itself; the run reads whole records.
#pragma once

#include "input/field_layout.h"
#include "input/field_reader.h"
#include "input/field_text.h"
#include "input/number_value.h"
#include "input/text_input.h"

class FieldByField {
  public:
    explicit FieldByField(TextInput& input) : reader_(input) {}

    // The next field, with its shown bytes however it was read. Its text
    // ends at its terminating zero byte; the bytes past it are left over.
    const FieldText& next() {
        layout_.add(reader_.scanNext(field_));
        if (const unsigned char* begin = reader_.textBegin()) reader_.showInPlace(field_, begin);
        return field_;
    }
    // Reads past the next field, as a record's leading field is read.
    void skip() { layout_.add(reader_.scanNext<FieldUse::SKIPPED>(field_)); }
    // The value of the next field in the Target precision (double or float).
    template <typename Target> Target value() {
        layout_.add(reader_.scanNext(field_));
        return numberValue<Target>(field_);
    }

    // How the fields read so far stand in lines.
    const FieldLayout& layout() const { return layout_; }

  private:
    FieldReader reader_;
    FieldLayout layout_;
    FieldText field_;
};
