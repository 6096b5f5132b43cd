#include "input/field_layout.h"

namespace {

// Records of three fields fill whole lines, or run down lines of one field.
bool fitsRecords(std::uint32_t fields) {
    return fields == 1 || fields % 3 == 0;
}

// The rule of regular lines, for a line that ends holding `fields` when
// line 1 holds `expected` (0 while line 1 is the line).
std::optional<FieldLayout::Irregularity> judged(std::uint32_t line, std::uint32_t fields,
                                                std::uint32_t expected) {
    if (expected == 0) {
        if (fitsRecords(fields)) return std::nullopt;
        return FieldLayout::Irregularity{line, fields, 0};
    }
    if (fields == expected) return std::nullopt;
    return FieldLayout::Irregularity{line, fields, expected};
}

} // namespace

void FieldLayout::noteLineEnd(std::uint32_t line, std::uint32_t fields) {
    if (irregular_.line == 0) {
        if (const std::optional<Irregularity> found = judged(line, fields, expected_))
            irregular_ = *found;
    }
    if (expected_ != 0) return;
    expected_ = fields;
    if (fields == 1) {
        wholeLines_ = linesOf({FieldEnd::LINE_END, FieldEnd::LINE_END, FieldEnd::LINE_END});
    } else if (fields == 3) {
        wholeLines_ = linesOf({FieldEnd::IN_LINE, FieldEnd::IN_LINE, FieldEnd::LINE_END});
    }
}

void FieldLayout::addEach(RecordEnds ends) {
    for (std::size_t i = 0; i < RecordEnds::SIZE; ++i)
        add(ends[i]);
}

std::optional<FieldLayout::Irregularity> FieldLayout::irregularity() const {
    // Whichever of the two comes first in the text.
    std::optional<Irregularity> found;
    if (irregular_.line != 0) found = irregular_;
    if (servedAside_.line != 0) {
        const std::optional<Irregularity> aside = servedAsideIrregularity();
        if (aside && (!found || aside->line < found->line)) found = aside;
    }
    if (found) return found;
    // A last line that the data ends, without a line end, counts as well.
    if (fieldsOf(place_) == 0) return std::nullopt;
    return judged(lineOf(place_), fieldsOf(place_), expected_);
}

void FieldLayout::addRecordByFields(RecordEnds ends) {
    recordStart_ = place_;
    recordEnds_ = ends;
    addEach(ends);
    recordAfter_ = place_;
}

std::pair<std::uint64_t, FieldLayout::RecordEnds> FieldLayout::lastRecordRead() const {
    if (place_ == recordAfter_) return {recordStart_, recordEnds_};
    return {place_ - wholeLines_.step, wholeLines_.ends};
}

FieldLayout::Position FieldLayout::positionInRecord(std::size_t index) const {
    const auto [start, ends] = lastRecordRead();
    Position at{lineOf(start), fieldsOf(start) + 1};
    for (std::size_t i = 0; i < index; ++i) {
        if (ends[i] == FieldEnd::LINE_END) {
            ++at.line;
            at.field = 1;
        } else if (ends[i] != FieldEnd::NOTHING) {
            ++at.field;
        }
    }
    return at;
}

std::uint32_t FieldLayout::lineInLastRecord(std::size_t index, const RecordLines* served) const {
    const RecordEnds ends = served != nullptr ? served->ends : lastRecordRead().second;
    std::uint32_t line = lineOf(place_);
    for (std::size_t i = index; i < RecordEnds::SIZE; ++i)
        line -= ends[i] == FieldEnd::LINE_END ? 1 : 0;
    return line;
}

FieldLayout::RecordLines FieldLayout::linesOf(RecordEnds ends) const {
    // The memo learns shapes often, and most of them fill whole lines.
    if (ends == wholeLines_.ends) return wholeLines_;
    RecordLines lines;
    lines.ends = ends;
    // The fields up to each line end: the first line's are added to those
    // before the record, every later line is the record's own.
    std::uint32_t count = 0;
    std::uint32_t first = 0;
    bool innerRegular = true;
    for (std::size_t i = 0; i < RecordEnds::SIZE; ++i) {
        const FieldEnd end = ends[i];
        ++count;
        if (end != FieldEnd::LINE_END) continue;
        if (lines.lineEnds++ == 0) {
            first = count;
        } else {
            innerRegular = innerRegular && count == expected_;
        }
        count = 0;
    }
    if (expected_ != 0 && innerRegular && first <= expected_) {
        lines.regularStart = expected_ - first;
        lines.step = placeOf(lines.lineEnds, 0) - lines.regularStart;
    }
    return lines;
}

std::optional<FieldLayout::Irregularity> FieldLayout::servedAsideIrregularity() const {
    std::uint32_t line = servedAside_.line;
    std::uint32_t fields = servedAside_.field;
    for (std::size_t i = 0; i < RecordEnds::SIZE; ++i) {
        const FieldEnd end = servedAsideEnds_[i];
        ++fields;
        if (end != FieldEnd::LINE_END) continue;
        if (const std::optional<Irregularity> found = judged(line, fields, expected_)) return found;
        ++line;
        fields = 0;
    }
    return std::nullopt;
}
