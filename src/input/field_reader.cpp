#include "input/field_reader.h"

#include "input/byte_sources.h"
#include "input/field_scanner.h"
#include "input/number_value.h"

#include <array>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

// Every byte that a classification, the texts' stores and a number read at
// once from a text among the classified bytes load is at hand where the
// masks are looked at.
static_assert(CLASSIFIED_SIZE + 1 + number_value_detail::DECIMAL_AT_ONCE_READS <=
              FieldReader::AT_HAND_FOR_MASKS);

// Whether `atHand` bytes from a record's start on are enough for its masks
// to be looked at.
bool masksAtHand(std::size_t atHand) {
    return atHand >= FieldReader::AT_HAND_FOR_MASKS;
}

// A record's masks are looked at only where a mask fits one register.
bool recordMasksFit(std::span<const unsigned char> window) {
    return MASKS_FIT_A_REGISTER && window.size() >= FieldReader::AT_HAND_FOR_RECORD_MASKS;
}

// How the three fields found in the masks ended.
FieldLayout::RecordEnds endsOf(const std::array<FieldInMasks, 3>& found) {
    return {found[0].end, found[1].end, found[2].end};
}

} // namespace

template <typename Runs>
[[gnu::always_inline]] inline bool FieldReader::recordInMasks(const unsigned char* bytes,
                                                              const RecordMasks& masks,
                                                              ScannedRecord& record) {
    std::array<FieldInMasks, 3> found;
    bool lastPutBack = false;
    const std::size_t taken = fieldsInMasks(bytes, masks, found, lastPutBack);
    masksTried_.note(taken != 0);
    if (taken == 0) return false;
    storeFieldInMasks<Runs>(bytes, found[1], field_);
    storeFieldInMasks<Runs>(bytes, found[2], secondField_);
    takeFromInput(taken, lastPutBack);
    textBegin_ = bytes + found[2].begin;
    const unsigned char* const firstBegin = bytes + found[1].begin;
    record = {endsOf(found), true, firstBegin, firstBegin};
    return true;
}

#if SAMPLECONV_AVX2_KERNELS
// The classification, the bit scans and the stores in one function built for
// AVX2, where the processor has it.
[[gnu::flatten, SAMPLECONV_AVX2_TARGET]] bool
FieldReader::recordInMasksAvx2(const unsigned char* bytes, ScannedRecord& record) {
    return recordInMasks<PlainRunStepsAvx2>(bytes, classifyAvx2<RecordMasks>(bytes), record);
}
#endif

// Inlined into the record step, so that its results stay in registers.
[[gnu::always_inline]] inline FieldReader::ScannedRecord
FieldReader::scanRecord(std::span<const unsigned char> window) {
    // Where the masks fit, the fields are found in those of one
    // classification.
    if (recordMasksFit(window) && masksTried_.shouldTry()) {
        const unsigned char* const bytes = window.data();
        ScannedRecord record;
#if SAMPLECONV_AVX2_KERNELS
        if (avx2_) {
            if (recordInMasksAvx2(bytes, record)) return record;
        } else
#endif
            if (recordInMasks<PlainRunSteps>(bytes, classify<RecordMasks>(bytes), record))
            return record;
    }
#if SAMPLECONV_AVX2_KERNELS
    if (avx2_) return scanFieldsAvx2();
#endif
    return scanFields<PlainRunSteps>();
}

template <FieldUse USE, typename Runs, typename BeforeFetching>
[[gnu::always_inline]] inline FieldEnd FieldReader::scanNextBy(FieldText& field,
                                                               BeforeFetching beforeFetching) {
    // Each scan a call of its own, unless the whole is built for AVX2.
    if constexpr (std::is_same_v<Runs, PlainRunSteps>) {
        return scanNext<USE>(field, beforeFetching);
    } else {
        return scanNextWith<USE, Runs>(field, beforeFetching);
    }
}

template <typename Runs>
[[gnu::always_inline]] inline FieldReader::ScannedRecord FieldReader::scanFields() {
    const FieldEnd leadingEnd = scanNextBy<FieldUse::SKIPPED, Runs>(field_, NothingToDo{});
    const bool leadingAtHand = textBegin_ != nullptr;
    // The second text goes to a field of its own, so the first one is kept
    // for the memo without a copy.
    const FieldEnd firstEnd = scanNextBy<FieldUse::KEPT, Runs>(field_, NothingToDo{});
    const unsigned char* const firstBegin = textBegin_;
    // A fetch for the second would replace the first's bytes, so it is shown
    // before.
    const unsigned char* firstInPlace = firstBegin;
    const FieldEnd secondEnd =
        scanNextBy<FieldUse::KEPT, Runs>(secondField_, [this, &firstInPlace] {
            if (firstInPlace == nullptr) return;
            showInPlace(field_, firstInPlace);
            firstInPlace = nullptr;
        });
    return {{leadingEnd, firstEnd, secondEnd}, leadingAtHand, firstBegin, firstInPlace};
}

#if SAMPLECONV_AVX2_KERNELS
// The three scans in one function, built for AVX2, so that their steps over
// runs of plain bytes take one register a run, and the record one call.
[[gnu::flatten, SAMPLECONV_AVX2_TARGET]] FieldReader::ScannedRecord FieldReader::scanFieldsAvx2() {
    return scanFields<PlainRunStepsAvx2>();
}
#endif

#if SAMPLECONV_AVX2_KERNELS
namespace {

// A channel's value read at once where its text stands among `bytes`,
// whose digits the classification marked. The number read tells whether
// the text is a floating one, so the kernel needs no mask of the floating
// marks.
[[gnu::always_inline]] inline bool valueAtOnce(const unsigned char* bytes,
                                               const ByteClassMasks& masks,
                                               const FieldInMasks& field, float& value) {
    const unsigned begin = field.storedBegin();
    const char* const text = static_cast<const char*>(static_cast<const void*>(bytes)) + begin;
    return floatingValueAtOnce(text, text + field.length, masks.digits >> begin, value);
}

} // namespace

// The whole step in one function, everything it calls built into it, so
// that the bit scans and the numbers are built for the processor too, and
// its constants stay in registers from one record to the next.
[[gnu::flatten, SAMPLECONV_AVX2_TARGET]] std::size_t
FieldReader::readAheadAvx2(std::span<const unsigned char> window, std::size_t most) {
    // A record read in one step takes at most the classified bytes.
    static_assert(CLASSIFIED_SIZE <= std::numeric_limits<std::uint8_t>::max());
    std::size_t count = 0;
    std::size_t at = 0;
    while (count < most && masksAtHand(window.size() - at)) {
        const unsigned char* const bytes = window.data() + at;
        std::array<FieldInMasks, 3> found;
        bool lastPutBack = false;
        const ByteClassMasks masks = classifyAvx2(bytes);
        const std::size_t taken = fieldsInMasks(bytes, masks, found, lastPutBack);
        float first = 0;
        float second = 0;
        if (taken == 0 || !valueAtOnce(bytes, masks, found[1], first) ||
            !valueAtOnce(bytes, masks, found[2], second))
            break;
        ahead_[count++] = {
            {first, second}, endsOf(found), static_cast<std::uint8_t>(taken), lastPutBack};
        // A byte put back is the first that the next record reads.
        at += taken - (lastPutBack ? 1 : 0);
    }
    aheadNext_ = 0;
    aheadEnd_ = count;
    return count;
}
#endif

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
#if SAMPLECONV_AVX2_KERNELS
    // With the SSE2 kernel, the same step measured slower than storing the
    // texts and reading them there. Where a mask takes two registers (a
    // 32-bit build), the kernel runs only while both memos pass over every
    // record: run now and then, for the few records that a memo misses, its
    // 256-bit steps made the SSE2 code around them a quarter slower (the
    // same steps on 16 bytes did not), and on 16 bytes it gained nothing.
    const bool memosPaused = shapes_.paused() && exponentShapes_.paused();
    if (avx2_ && !learning && (MASKS_FIT_A_REGISTER || memosPaused) && masksAtHand(window.size()) &&
        atOnceTried_.shouldTry()) {
        // Records read ahead pass the memos by, so only where both pass
        // over every record does the kernel read more than this one.
        const std::size_t most = memosPaused ? READ_AHEAD_MAX : 1;
        const bool read = readAheadAvx2(window, most) != 0;
        atOnceTried_.note(read);
        if (read) return takeReadAhead();
    }
#endif
    const ScannedRecord scanned = scanRecord(window);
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

template <FieldUse USE, typename Runs, typename BeforeFetching>
[[gnu::always_inline]] inline FieldEnd FieldReader::scanNextWith(FieldText& field,
                                                                 BeforeFetching& beforeFetching) {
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
    FieldEnd end = scanField<USE, Runs>(delivered, field);
    if (end != FieldEnd::RAN_OUT) {
        takeFromInput(delivered.taken(), delivered.lastPutBack());
        textBegin_ = delivered.textBegin();
    } else {
        beforeFetching();
        RefillingInput input(*input_);
        end = scanField<USE, Runs>(input, field);
    }
    return end;
}

template <FieldUse USE, typename BeforeFetching>
FieldEnd FieldReader::scanNext(FieldText& field, BeforeFetching beforeFetching) {
    return scanNextWith<USE, PlainRunSteps>(field, beforeFetching);
}

template FieldEnd FieldReader::scanNext<FieldUse::KEPT>(FieldText&, NothingToDo);
template FieldEnd FieldReader::scanNext<FieldUse::SKIPPED>(FieldText&, NothingToDo);
