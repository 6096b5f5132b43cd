#include "input/field_reader.h"

#include "input/byte_sources.h"
#include "input/field_scanner.h"
#include "input/number_value.h"

#include <array>

// The masks of one classification are looked at only where every byte that
// it, the texts' stores and a number read at once from a text among the
// classified bytes load is at hand.
static_assert(CLASSIFIED_SIZE + 1 + number_value_detail::DECIMAL_AT_ONCE_READS <=
              2 * CLASSIFIED_SIZE);

namespace {

// A channel's value read at once where its text stands among `bytes`.
[[gnu::always_inline]] inline bool valueAtOnce(const unsigned char* bytes,
                                               const FieldInMasks& field, float& value) {
    const char* const text =
        static_cast<const char*>(static_cast<const void*>(bytes)) + field.begin;
    return field.floating && floatingValueAtOnce(text, text + field.length, value);
}

} // namespace

[[gnu::always_inline]] inline bool FieldReader::channelsAtOnce(const unsigned char* bytes,
                                                               const FoundRecord& found,
                                                               Channels& channels) {
    return valueAtOnce(bytes, found.fields[1], channels.first) &&
           valueAtOnce(bytes, found.fields[2], channels.second);
}

[[gnu::always_inline]] inline void FieldReader::findIn(const unsigned char* bytes,
                                                       const ByteClassMasks& masks,
                                                       bool valuesWanted, FoundRecord& found) {
    found.taken = fieldsInMasks(bytes, masks, found.fields, found.lastPutBack);
    found.atOnce = valuesWanted && found.taken != 0 && channelsAtOnce(bytes, found, found.channels);
}

#if SAMPLECONV_AVX2_KERNELS
// One function for the whole step, so that the bit scans and the numbers
// are built for the processor too.
[[SAMPLECONV_AVX2_TARGET]] void FieldReader::findWithAvx2(const unsigned char* bytes,
                                                          bool valuesWanted, FoundRecord& found) {
    findIn(bytes, classifyAvx2(bytes), valuesWanted, found);
}
#endif

[[gnu::always_inline]] inline FieldReader::FoundRecord
FieldReader::findRecord(std::span<const unsigned char> window, bool valuesWanted) {
    FoundRecord found;
    if (!MASKS_FIT_A_REGISTER || window.size() < 2 * CLASSIFIED_SIZE || !masksTried_.shouldTry())
        return found;
    const unsigned char* const bytes = window.data();
#if SAMPLECONV_AVX2_KERNELS
    if (avx2_) {
        findWithAvx2(bytes, valuesWanted, found);
    } else
#endif
    {
        findIn(bytes, classify(bytes), valuesWanted, found);
    }
    masksTried_.note(found.taken != 0);
    return found;
}

inline void FieldReader::takeFound(const FoundRecord& found) {
    input_->advance(found.taken);
    if (found.lastPutBack) input_->putBackTaken();
}

inline FieldReader::ScannedRecord FieldReader::storeFound(const unsigned char* bytes,
                                                          const FoundRecord& found) {
    storeFieldInMasks(bytes, found.fields[1], field_);
    storeFieldInMasks(bytes, found.fields[2], secondField_);
    takeFound(found);
    textBegin_ = bytes + found.fields[2].begin;
    const unsigned char* const firstBegin = bytes + found.fields[1].begin;
    return {found.ends(), true, firstBegin, firstBegin};
}

// Inlined into the record step, so that its results stay in registers.
[[gnu::always_inline]] inline FieldReader::ScannedRecord FieldReader::scanRecord() {
    const FieldEnd leadingEnd = scanNext<FieldUse::SKIPPED>(field_);
    const bool leadingAtHand = textBegin_ != nullptr;
    // The second text goes to a field of its own, so the first one is kept
    // for the memo without a copy.
    const FieldEnd firstEnd = scanNext(field_);
    const unsigned char* const firstBegin = textBegin_;
    // A fetch for the second would replace the first's bytes, so it is shown
    // before.
    const unsigned char* firstInPlace = firstBegin;
    const FieldEnd secondEnd = scanNext(secondField_, [this, &firstInPlace] {
        if (firstInPlace == nullptr) return;
        showInPlace(field_, firstInPlace);
        firstInPlace = nullptr;
    });
    return {{leadingEnd, firstEnd, secondEnd}, leadingAtHand, firstBegin, firstInPlace};
}

FieldReader::Channels FieldReader::readChannelsByFields() {
    if (input_ == nullptr) return {};
    const std::span<const unsigned char> window = input_->window();
    if (Channels channels;
        const ExponentShapes::Shape* shape = exponentShapes_.match(window, channels)) {
        takeServed(*shape);
        return channels;
    }
    // A record that the plain memo does not look at is learned by neither,
    // so its texts are needed only where its channels are not read at once
    // where they stand.
    const bool learning = shapes_.looksAt(window.size());
    const FoundRecord found = findRecord(window, !learning);
    if (found.atOnce) {
        takeFound(found);
        layout_.addRecord(found.ends());
        return found.channels;
    }
    const ScannedRecord scanned =
        found.taken != 0 ? storeFound(window.data(), found) : scanRecord();
    const FieldLayout::RecordEnds ends = scanned.ends;
    layout_.addRecord(ends);
    // Both are converted once both are read, so that a conversion does not
    // load the bytes that the scan has only just stored.
    const Reading<float> first = numberReading<float>(field_);
    const Reading<float> second = numberReading<float>(secondField_);
    if (!(first.whole && second.whole)) [[unlikely]]
        noteNonNumbers(first, second, ends, scanned.firstInPlace);
    const Channels channels{first.value, second.value};
    // Bytes read through the input may have come in a new fetch, so only a
    // record read wholly among the bytes at hand can be remembered.
    if (learning && scanned.leadingAtHand && scanned.firstBegin != nullptr &&
        textBegin_ != nullptr) {
        const unsigned char* const start = window.data();
        const std::span<const unsigned char> record(start, input_->window().data());
        const LearnedChannel learnedFirst{static_cast<std::size_t>(scanned.firstBegin - start),
                                          &field_, channels.first};
        const LearnedChannel learnedSecond{static_cast<std::size_t>(textBegin_ - start),
                                           &secondField_, channels.second};
        // A record of exponent forms is no shape of plain decimals; one that
        // the plain memo passes over, the other passes over too.
        if (shapes_.learnNow(record, learnedFirst, learnedSecond, layout_, ends) ==
            Learning::REFUSED)
            exponentShapes_.learn(record, window.size(), learnedFirst, learnedSecond, layout_,
                                  ends);
    }
    return channels;
}

void FieldReader::noteNonNumbers(Reading<float> first, Reading<float> second,
                                 FieldLayout::RecordEnds ends, const unsigned char* firstInPlace) {
    const auto note = [this, ends](std::size_t index, FieldText& field, const Reading<float>& read,
                                   const unsigned char* inPlace) {
        if (read.whole || ends[index] == FieldEnd::NOTHING) return;
        // Only the first is shown.
        if (nonNumbers_.count() == 0 && inPlace != nullptr) showInPlace(field, inPlace);
        nonNumbers_.note(field, layout_.positionInRecord(index), read.value);
    };
    note(1, field_, first, firstInPlace);
    note(2, secondField_, second, textBegin_);
}

void FieldReader::showInPlace(FieldText& field, const unsigned char* begin) const {
    // The field ended among the bytes at hand, so it ends there again.
    const std::span<const unsigned char> window = input_->window();
    BytesInPlace bytes({begin, window.data() + window.size()});
    scanField<FieldUse::SHOWN>(bytes, field);
}

template <FieldUse USE, typename BeforeFetching>
FieldEnd FieldReader::scanNext(FieldText& field, BeforeFetching beforeFetching) {
    textBegin_ = nullptr;
    if (input_ == nullptr) {
        field.text[0] = '\0';
        field.length = 0;
        field.isFloating = false;
        return FieldEnd::NOTHING;
    }
    // Nearly every field lies wholly among the bytes at hand and is read
    // there in place; one that reaches past them is read again from its
    // start through the input, which fetches the rest.
    BytesInPlace delivered(input_->window());
    FieldEnd end = scanField<USE>(delivered, field);
    if (end != FieldEnd::RAN_OUT) {
        input_->advance(delivered.taken());
        if (delivered.lastPutBack()) input_->putBackTaken();
        textBegin_ = delivered.textBegin();
    } else {
        beforeFetching();
        RefillingInput input(*input_);
        end = scanField<USE>(input, field);
    }
    return end;
}

template FieldEnd FieldReader::scanNext<FieldUse::KEPT>(FieldText&, NothingToDo);
template FieldEnd FieldReader::scanNext<FieldUse::SKIPPED>(FieldText&, NothingToDo);
