// Splits the delivered text into fields and converts each to a number.
#pragma once

#include "input/field_layout.h"
#include "input/field_scanner.h"
#include "input/field_text.h"
#include "input/non_numbers.h"
#include "input/number_value.h"
#include "input/record_shape.h"
#include "input/text_input.h"
#include "platform/vector_units.h"

#include <algorithm>
#include <array>
#include <cstdint>

class FieldReader {
  public:
    // Reads `input` from where it stands on. A reader made over an input
    // that is not open reads nothing and yields empty fields.
    explicit FieldReader(TextInput& input) : input_(input.isOpen() ? &input : nullptr) {}

    using Channels = channel_values::ChannelValues;
    // One whole record as the run needs it: the leading field read past,
    // then both channels in single precision.
    [[gnu::always_inline]] Channels readChannels();

    // The bytes at hand from a record's start on that its masks are looked
    // at with.
    static constexpr std::size_t AT_HAND_FOR_MASKS = 2 * CLASSIFIED_SIZE;

    // The masks that a record read alone is found in: where they are at
    // hand, those of twice the bytes, so that a record that reaches past
    // CLASSIFIED_SIZE is found there too, instead of by the scanner's
    // branches on every blank and separator. The kernel that reads records
    // ahead keeps to CLASSIFIED_SIZE, the most that its records take.
    using RecordMasks = WidestByteClassMasks;
    // The bytes at hand from a record's start on that its masks and the
    // stores of its fields load.
    static constexpr std::size_t AT_HAND_FOR_RECORD_MASKS =
        std::max(AT_HAND_FOR_MASKS, RecordMasks::SIZE + FIELD_IN_MASKS_READS);

    // How the fields read so far stand in lines.
    const FieldLayout& layout() const { return layout_; }
    // The channel fields read by readChannels() whose text is not a number
    // in whole. A field that the data no longer held is no such field: its
    // record is unfinished, which the layout tells.
    const NonNumbers& nonNumbers() const { return nonNumbers_; }
    // The line of the first (0) or the second (1) channel of the record
    // that readChannels() has just read.
    std::uint32_t channelLine(std::size_t which) const {
        const FieldLayout::RecordLines* served = nullptr;
        // The second memo is asked only for the records the first does not
        // serve.
        if (shapes_.servedLast()) {
            served = &shapes_.servedLines();
        } else if (exponentShapes_.servedLast()) {
            served = &exponentShapes_.servedLines();
        }
        return layout_.lineInLastRecord(1 + which, served);
    }

    // What scanNext() does before a fetch unless it is told otherwise.
    struct NothingToDo {
        void operator()() const {}
    };
    // The step readChannels() takes for each field of a record that no
    // remembered shape serves, open to whatever reads fields one at a time.
    // Reads the next field into `field` and returns how it ended, for a
    // layout to count; a field skipped leaves `field` as it was. Where the
    // field is read through the input, `beforeFetching` is called first:
    // a fetch replaces the bytes at hand.
    template <FieldUse USE = FieldUse::KEPT, typename BeforeFetching = NothingToDo>
    FieldEnd scanNext(FieldText& field, BeforeFetching beforeFetching = {});
    // Where the text of the field just scanned began among the bytes at
    // hand, or nullptr when it was read through the input, which keeps its
    // shown bytes.
    const unsigned char* textBegin() const { return textBegin_; }
    // Shows `field`, read in place from `begin` on, as the input has it.
    void showInPlace(FieldText& field, const unsigned char* begin) const;

  private:
    // The bytes kept at hand from a record's start on, where the data goes
    // on: all that any quick step for a record looks at, so that the records
    // near the end of a fetch are read as quickly as the others.
    static constexpr std::size_t AT_HAND_WANTED =
        std::max({AT_HAND_FOR_RECORD_MASKS, RecordShapes::AT_HAND_FOR_ANY_SHAPE,
                  ExponentShapes::AT_HAND_FOR_ANY_SHAPE});
    static_assert(AT_HAND_WANTED <= TOP_UP_MAX);

    // A record that no plain shape serves: one of a remembered exponent
    // shape, or read field by field, its shape remembered when it can be.
    Channels readChannelsByFields();
    // How the fields of a record were scanned: how each ended, whether the
    // leading one was read among the bytes at hand, where the first
    // channel's text began there (nullptr when it was read through the
    // input), and where it stands while its bytes are still at hand, to be
    // shown as they stand should it be no number.
    struct ScannedRecord {
        FieldLayout::RecordEnds ends{};
        bool leadingAtHand = false;
        const unsigned char* firstBegin = nullptr;
        const unsigned char* firstInPlace = nullptr;
    };
    // Scans the three fields of the record that `window`, the bytes at hand,
    // begins: the channels' texts into field_ and secondField_.
    ScannedRecord scanRecord(std::span<const unsigned char> window);
    // The three fields scanned one after the other, with `Runs` taking the
    // steps over runs of plain bytes.
    template <typename Runs> ScannedRecord scanFields();
#if SAMPLECONV_AVX2_KERNELS
    ScannedRecord scanFieldsAvx2();
#endif
#if SAMPLECONV_AVX2_KERNELS
    // Reads the records that `window`, the bytes at hand, begins with, each
    // in one step, into the records read ahead: as many in a row, up to
    // READ_AHEAD_MAX, as have their fields within the CLASSIFIED_SIZE bytes
    // from their start and both channels floating texts that a number read
    // at once takes in whole where they stand, and the masks' bytes at hand
    // after them, `most` at most. Nothing is taken from the input. Returns
    // how many were read. With the AVX2 kernel.
    std::size_t readAheadAvx2(std::span<const unsigned char> window, std::size_t most);
#endif
    // A record read ahead, and what taking it does to the input and the
    // lines.
    struct RecordReadAhead {
        Channels channels;
        FieldLayout::RecordEnds ends;
        std::uint8_t taken = 0;
        bool lastPutBack = false;
    };
    // Takes the next record read ahead from the input and counts it in
    // lines, as reading it alone would have, and gives its channels.
    Channels takeReadAhead() {
        const RecordReadAhead& record = ahead_[aheadNext_++];
        takeFromInput(record.taken, record.lastPutBack);
        layout_.addRecord(record.ends);
        return record.channels;
    }
    // The record's fields found in `masks`, the RecordMasks of the bytes
    // from `bytes` on, and their texts stored, with `Runs` taking the steps
    // over runs of plain bytes, into `record`, and the record taken from the
    // input; false where the masks leave it to the scanner.
    template <typename Runs>
    bool recordInMasks(const unsigned char* bytes, const RecordMasks& masks, ScannedRecord& record);
#if SAMPLECONV_AVX2_KERNELS
    bool recordInMasksAvx2(const unsigned char* bytes, ScannedRecord& record);
#endif
    // The steps of scanNext() once the input is open, with `Runs` taking
    // the steps over runs of plain bytes.
    template <FieldUse USE, typename Runs, typename BeforeFetching>
    FieldEnd scanNextWith(FieldText& field, BeforeFetching& beforeFetching);
    // scanNext() where `Runs` are the plain steps, scanNextWith() otherwise.
    template <FieldUse USE, typename Runs, typename BeforeFetching>
    FieldEnd scanNextBy(FieldText& field, BeforeFetching beforeFetching);
    // Takes `taken` bytes from the input, the last of them put back when
    // `lastPutBack` says so.
    void takeFromInput(std::size_t taken, bool lastPutBack) {
        input_->advance(taken);
        if (lastPutBack) input_->putBackTaken();
    }
    // Takes the record that `shape` has just served from the input, and
    // counts it in lines as the record the memo learned.
    template <typename Shape> void takeServed(const Shape& shape) {
        input_->advance(shape.length());
        layout_.addServed(shape.lines());
    }
    // The channels of the record just read that are not numbers in whole;
    // the first channel read in place stands at `firstInPlace`.
    void noteNonNumbers(Reading<float> first, Reading<float> second, FieldLayout::RecordEnds ends,
                        const unsigned char* firstInPlace);

    // Bound once; nullptr for an input that was not open.
    TextInput* const input_;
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
    FieldLayout layout_;
    NonNumbers nonNumbers_;
    // The shapes of exponent forms, tried for the records that no plain
    // shape serves.
    ExponentShapes exponentShapes_;
    // Whether a quick way to read a record is worth trying, where each record
    // it fails costs its try for nothing: once such records outweigh the
    // others by a few, only one in a stride is tried until the records it
    // reads win back the lead.
    class QuickTries {
      public:
        bool shouldTry() { return balance_ < BALANCE_BEFORE_STRIDE || ++strided_ % STRIDE == 0; }
        void note(bool read) {
            if (read) {
                balance_ -= balance_ != 0 ? 1 : 0;
            } else if (balance_ < BALANCE_BEFORE_STRIDE) {
                ++balance_;
            }
        }

      private:
        static constexpr unsigned BALANCE_BEFORE_STRIDE = 8;
        static constexpr unsigned STRIDE = 16;
        // Records failed less those read, from 0 up.
        unsigned balance_ = 0;
        unsigned strided_ = 0;
    };
    // Finding a record's fields in the masks fails at a quote that does not
    // quote a field in whole and at a record longer than the classified
    // bytes; reading its channels at once where they stand fails there too,
    // and at a D exponent, an integer or hexadecimal channel and a number of
    // many digits.
    QuickTries masksTried_;
    QuickTries atOnceTried_;
    // Records read at once in one run of the kernel, so that its constants
    // and its entry are paid once for several; each is taken from the input
    // only when the run asks for it, so that the input and the lines stand
    // for every record as they would without the read-ahead.
    static constexpr std::size_t READ_AHEAD_MAX = 64;
    std::array<RecordReadAhead, READ_AHEAD_MAX> ahead_{};
    std::size_t aheadNext_ = 0;
    std::size_t aheadEnd_ = 0;
    // Asked once: the processor does not change under the run.
    const bool avx2_ = runsAvx2Kernels();
};

// The steps that whatever reads fields one at a time takes; the reader's
// own records take them too.
extern template FieldEnd FieldReader::scanNext<FieldUse::KEPT>(FieldText&,
                                                               FieldReader::NothingToDo);
extern template FieldEnd FieldReader::scanNext<FieldUse::SKIPPED>(FieldText&,
                                                                  FieldReader::NothingToDo);

// Called for every record; a line of a remembered shape is read here, in the
// caller's loop.
inline FieldReader::Channels FieldReader::readChannels() {
    if (aheadNext_ != aheadEnd_) return takeReadAhead();
    if (input_ != nullptr) {
        input_->topUp(AT_HAND_WANTED);
        Channels channels;
        if (const RecordShape* shape = shapes_.match(input_->window(), channels)) {
            takeServed(*shape);
            return channels;
        }
    }
    return readChannelsByFields();
}
