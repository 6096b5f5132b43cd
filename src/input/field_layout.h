// How the fields stand in the lines of the text, tallied as they are read:
// the line of each field and its place there, and whether the lines are
// regular. Lines are those the fields end: an LF, a lone CR and a CR LF each
// end one. The tally changes no field and no record; it only tells the run
// where the records stop following the lines.
#pragma once

#include "input/field_scanner.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

// Lines and fields count in 32 bits: every line holds a field, and the
// fields that the frames' limit lets the run read stay below 2^32.
class FieldLayout {
  public:
    // Both count from 1.
    struct Position {
        std::uint32_t line = 0;
        std::uint32_t field = 0;
    };

    // Where the lines first stop being regular: the line and the fields it
    // holds, and those of line 1, or 0 when line 1 itself holds a number of
    // fields that is neither 1 nor a multiple of 3.
    struct Irregularity {
        std::uint32_t line = 0;
        std::uint32_t fields = 0;
        std::uint32_t firstLineFields = 0;
        bool operator==(const Irregularity&) const = default;
    };

    // How the three fields of a record ended, in order, a byte each: whole,
    // so that a record is compared and kept in one step.
    class RecordEnds {
      public:
        static constexpr std::size_t SIZE = 3;
        constexpr RecordEnds() = default;
        constexpr RecordEnds(FieldEnd leading, FieldEnd first, FieldEnd second)
            : bits_(byteOf(leading) | byteOf(first) << 8 | byteOf(second) << 16) {}
        constexpr FieldEnd operator[](std::size_t index) const {
            return static_cast<FieldEnd>(bits_ >> (8 * index) & 0xFF);
        }
        bool operator==(const RecordEnds&) const = default;

      private:
        static constexpr std::uint32_t byteOf(FieldEnd end) {
            return static_cast<std::uint32_t>(end);
        }
        std::uint32_t bits_ = 0;
    };

    // What a record that the memo serves does to the lines. Such a record
    // was read whole, among the bytes at hand, and its last field ended its
    // line.
    struct RecordLines {
        RecordEnds ends{};
        std::uint32_t lineEnds = 0;
        // The fields that its first line must hold before it for the lines
        // to stay regular, or NEVER.
        std::uint32_t regularStart = NEVER;
        // What the record then adds to the place: its lines, and the fields
        // before it taken away.
        std::uint64_t step = 0;
    };
    static constexpr std::uint32_t NEVER = std::numeric_limits<std::uint32_t>::max();
    // The ends of a record that ends no line.
    static constexpr RecordEnds withinALine() {
        return {FieldEnd::IN_LINE, FieldEnd::IN_LINE, FieldEnd::IN_LINE};
    }

    // Counts a field that ended as `end`.
    void add(FieldEnd end) {
        place_ += end != FieldEnd::NOTHING ? 1 : 0;
        if (end == FieldEnd::LINE_END) {
            endLine();
        } else if (end == FieldEnd::NOTHING) {
            unfinished_ = true;
        }
    }

    // Counts the fields of a record read field by field. One that fills
    // whole lines as the lines before it do, as nearly every record of a
    // regular text does, takes one step.
    void addRecord(RecordEnds ends) {
        if (ends == wholeLines_.ends && fieldsOf(place_) == 0) [[likely]] {
            place_ += wholeLines_.step;
            return;
        }
        // A record that ends no line, such as the first of a line of six,
        // only adds its fields; no rule is met.
        if (ends == withinALine()) {
            recordStart_ = place_;
            recordEnds_ = ends;
            place_ += RecordEnds::SIZE;
            recordAfter_ = place_;
            return;
        }
        addRecordByFields(ends);
    }
    // Where the field `index` (0 to 2) of the record just read field by
    // field stands.
    Position positionInRecord(std::size_t index) const;

    // The lines of a record the memo serves, from how its fields end; the
    // lines seen so far must have shown how many fields a line holds.
    RecordLines linesOf(RecordEnds ends) const;
    // Counts a record the memo serves: whole lines, most often one, that
    // keep the lines regular when the fields before it are as expected.
    void addServed(const RecordLines& lines) {
        if (fieldsOf(place_) == lines.regularStart) [[likely]] {
            place_ += lines.step;
            return;
        }
        // The first record served otherwise is judged later: a call here
        // would cost every record the registers that hold its values.
        if (servedAside_.line == 0) {
            servedAside_ = {lineOf(place_), fieldsOf(place_)};
            servedAsideEnds_ = lines.ends;
        }
        place_ = placeOf(lineOf(place_) + lines.lineEnds, 0);
    }

    // The line of the field `index` of the last record: one the memo served
    // with the lines `served`, or, when that is nullptr, one read field by
    // field.
    std::uint32_t lineInLastRecord(std::size_t index, const RecordLines* served) const;

    // Where the lines first stop being regular, the last line counted too,
    // or nothing for a regular text.
    std::optional<Irregularity> irregularity() const;
    // True when the data ended inside a record, so that some of its fields
    // were not there to read.
    bool unfinished() const { return unfinished_; }

  private:
    // The line in the high half, the fields on it so far in the low half:
    // a record the memo serves moves both with one addition.
    static std::uint64_t placeOf(std::uint32_t line, std::uint32_t fields) {
        return std::uint64_t{line} << 32 | fields;
    }
    static std::uint32_t lineOf(std::uint64_t place) {
        return static_cast<std::uint32_t>(place >> 32);
    }
    static std::uint32_t fieldsOf(std::uint64_t place) { return static_cast<std::uint32_t>(place); }

    void endLine() {
        if (fieldsOf(place_) != expected_) [[unlikely]]
            noteLineEnd(lineOf(place_), fieldsOf(place_));
        // The next line, with no field yet.
        place_ = (place_ | 0xFFFFFFFFU) + 1;
    }
    void addEach(RecordEnds ends);
    // A record that does not fill whole lines as line 1 does; it is kept,
    // so that the places of its fields can be told.
    void addRecordByFields(RecordEnds ends);
    // The place before the last record read field by field, and how its
    // fields ended: the one kept, unless a record of whole lines came after.
    std::pair<std::uint64_t, RecordEnds> lastRecordRead() const;
    // The rule of regular lines, for a line that ends holding `fields`.
    void noteLineEnd(std::uint32_t line, std::uint32_t fields);
    // Where the record set aside by addServed() stops the lines being
    // regular, which it does.
    std::optional<Irregularity> servedAsideIrregularity() const;

    std::uint64_t place_ = placeOf(1, 0);
    std::uint32_t expected_ = 0; // the fields of line 1, once it has ended
    // The record that fills whole lines of that many fields, once they are
    // known to be 1 or 3: three lines of one field, or one line of three.
    RecordLines wholeLines_{{FieldEnd::RAN_OUT, FieldEnd::RAN_OUT, FieldEnd::RAN_OUT}};
    Irregularity irregular_; // line 0 while none is known
    // The first record served that did not fit the lines regularly, or line
    // 0: where it began, and how its fields ended.
    Position servedAside_;
    RecordEnds servedAsideEnds_{};
    bool unfinished_ = false;
    // The last record that did not fill whole lines: the place before it
    // and after it, and how its fields ended. A record of whole lines after
    // it moves the place on past the one it left.
    std::uint64_t recordStart_ = 0;
    std::uint64_t recordAfter_ = 0;
    RecordEnds recordEnds_{};
};
