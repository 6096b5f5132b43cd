// How the delivered text splits into fields, stated once: one scanner over
// any source of delivered bytes. A field ends at a comma or a blank outside
// double quotes, at a line end, at the end of the data or after FIELD_MAX
// bytes; the separator after it is settled before the scanner returns.
#pragma once

#include "input/byte_block.h"
#include "input/field_text.h"
#include "input/text_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// What a source that reads only the bytes at hand returns where they end
// before the field does; the scan then gives up and is made again from the
// same place over a source that can fetch more.
inline constexpr int RAN_OUT = -2;

// What the scan is for: a field whose text is converted, one that is only
// read past, or one whose bytes are shown as the input has them. All end in
// the same place; a skipped field's text is not written, a shown one's text
// is left as it was and only its shown bytes are written.
enum class FieldUse { KEPT, SKIPPED, SHOWN };

// How a field ended, as the lines of the text see it.
enum class FieldEnd : unsigned char {
    IN_LINE,  // at a comma, a blank or the first byte of the next field
    DATA_END, // where the data ended, after some byte of the field's line
    LINE_END, // at an LF, a CR or a CR LF, which ends its line too
    NOTHING,  // the data had ended before: the field stands on no line
    RAN_OUT,  // the bytes at hand ended first; the scan is to be made again
};

namespace field_scanner_detail {

// Up to AMPERSAND a class is plain: stored in the field as it comes,
// wherever it stands (a D may become an E). From BLANK on a class ends an
// unquoted field (a blank or a comma inside quotes is stored too), from
// LINE_END on any field.
enum ByteClass : unsigned char {
    ORDINARY,
    FLOATING_MARK,
    EXPONENT_D,
    AMPERSAND,
    QUOTE,
    BLANK,
    COMMA,
    LINE_END, // an LF, which is also what the text input makes of a CR LF
    LONE_CR,  // a CR that no LF follows: a line end of its own
    NO_BYTE,  // INPUT_END, or RAN_OUT
};

// Indexed by the result of a read plus two, so INPUT_END and RAN_OUT have
// a class too.
constexpr std::array<ByteClass, 258> makeByteClasses() {
    std::array<ByteClass, 258> classes{};
    classes[RAN_OUT + 2] = NO_BYTE;
    classes[INPUT_END + 2] = NO_BYTE;
    const auto set = [&classes](unsigned char byte, ByteClass kind) { classes[byte + 2] = kind; };
    set(' ', BLANK);
    set('\t', BLANK);
    set(',', COMMA);
    set('\n', LINE_END);
    set('\r', LONE_CR);
    set('"', QUOTE);
    set('&', AMPERSAND);
    set('.', FLOATING_MARK);
    set('E', FLOATING_MARK);
    set('e', FLOATING_MARK);
    set('D', EXPONENT_D);
    set('d', EXPONENT_D);
    return classes;
}

inline constexpr std::array<ByteClass, 258> BYTE_CLASSES = makeByteClasses();

constexpr ByteClass classOf(int byte) {
    // INPUT_END and RAN_OUT wrap round to the first two entries.
    return BYTE_CLASSES[static_cast<std::size_t>(byte) + 2];
}

constexpr bool isBlankClass(ByteClass kind) {
    return kind == BLANK;
}

constexpr bool isBlank(int byte) {
    return isBlankClass(classOf(byte));
}

constexpr bool isPlain(ByteClass kind) {
    return kind <= AMPERSAND;
}

// A field ends at these outside quotes, and at a line end inside them too.
constexpr bool endsField(ByteClass kind) {
    return kind >= BLANK;
}
constexpr bool endsEvenQuoted(ByteClass kind) {
    return kind >= LINE_END;
}

// How the separator after a field ends, told by the first byte after the
// field's trailing blanks: a comma, or a line end, is taken with it; any
// other byte is left to begin the next field (a lone CR and the end of the
// bytes, which the scanner settles itself, aside).
struct SeparatorEnd {
    FieldEnd end;
    bool takesByte;
};
constexpr SeparatorEnd separatorEndAt(ByteClass after) {
    if (after == COMMA) return {FieldEnd::IN_LINE, true};
    if (after == LINE_END) return {FieldEnd::LINE_END, true};
    return {FieldEnd::IN_LINE, false};
}

// A point or an exponent letter marks a floating text.
constexpr bool marksFloating(ByteClass kind) {
    return kind == FLOATING_MARK || kind == EXPONENT_D;
}

// What the stored bytes of a field have shown so far. Floating marks count
// only before the first ampersand; the mark is frozen there.
struct FieldMarks {
    bool ampersand = false;
    bool floating = false;
};

// A byte of a plain class as the field keeps it. D and d are exponent
// letters, kept as E and e, except in a radix form (&HD).
inline unsigned char storedByte(ByteClass kind, unsigned char byte, FieldMarks& marks) {
    const bool beforeAmpersand = !marks.ampersand;
    if (kind == AMPERSAND) marks.ampersand = true;
    if (beforeAmpersand && marksFloating(kind)) marks.floating = true;
    static_assert('D' + 1 == 'E' && 'd' + 1 == 'e');
    return kind == EXPONENT_D && beforeAmpersand ? static_cast<unsigned char>(byte + 1) : byte;
}

template <bool (*WANTED)(ByteClass)> constexpr bool ofClassWanted(unsigned char byte) {
    return WANTED(classOf(byte));
}

// The bytes of the classes that WANTED picks, taken from the table so that
// the table stays the one statement of them.
template <bool (*WANTED)(ByteClass)> constexpr auto bytesOf() {
    return bytesWhere<EVERY_BYTE, ofClassWanted<WANTED>>();
}

constexpr bool isNotPlain(ByteClass kind) {
    return !isPlain(kind);
}
constexpr bool isExponentD(ByteClass kind) {
    return kind == EXPONENT_D;
}
constexpr bool isAmpersand(ByteClass kind) {
    return kind == AMPERSAND;
}

inline constexpr auto NOT_PLAIN_BYTES = bytesOf<isNotPlain>();
inline constexpr auto FLOATING_BYTES = bytesOf<marksFloating>();
inline constexpr auto EXPONENT_D_BYTES = bytesOf<isExponentD>();
inline constexpr auto AMPERSAND_BYTES = bytesOf<isAmpersand>();
inline constexpr auto BLANK_BYTES = bytesOf<isBlankClass>();

// A run of plain bytes is looked at in two blocks at once: most fields
// then end within the first run, and the loop over them takes one turn.
inline constexpr std::size_t RUN_SIZE = 2 * BLOCK_SIZE;

// The first `length` bytes of the RUN_SIZE bytes at `block`, plain ones
// (or blanks within quotes, which are kept as they stand), written to `out`
// as the field keeps them, and the rest as they stand (all RUN_SIZE places
// are written). The plain statement, byte by
// byte, and the reference for the wide one.
inline void storeRunScalar(const unsigned char* block, char* out, std::size_t length,
                           FieldMarks& marks) {
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(storedByte(classOf(block[i]), block[i], marks));
    for (std::size_t i = length; i < RUN_SIZE; ++i)
        out[i] = static_cast<char>(block[i]);
}

// The run of plain bytes that begins the RUN_SIZE bytes at `block`, stored
// so; returns its length.
inline std::size_t storePlainRunScalar(const unsigned char* block, char* out, FieldMarks& marks) {
    std::size_t length = 0;
    while (length < RUN_SIZE && isPlain(classOf(block[length])))
        ++length;
    storeRunScalar(block, out, length, marks);
    return length;
}

// Where the first byte of a mask of RUN_SIZE bytes stands, or RUN_SIZE when
// none does.
inline int firstOf(std::uint32_t mask) {
    static_assert(RUN_SIZE == 32);
    return std::countr_zero(mask);
}

// The store of a run of `length` bytes, as storeRunScalar() has them, on the
// RUN_SIZE bytes at
// `block` as a Run holds them in registers: where its first ampersand
// stands, and below it the floating marks and the D bytes, each raised by
// one to an E. A Run has `maskOf<SET>()`, the bytes of a set as a mask, and
// `storeRaised<SET>(out, count)`, which writes its bytes with those of the
// set in the first `count` places raised by one.
template <typename Run>
[[gnu::always_inline]] inline void storeRunOf(const Run& run, char* out, int length,
                                              FieldMarks& marks) {
    const int firstAmpersand = firstOf(run.template maskOf<AMPERSAND_BYTES>());
    const int beforeAmpersand = marks.ampersand ? 0 : std::min(firstAmpersand, length);
    const int firstFloating = firstOf(run.template maskOf<FLOATING_BYTES>());
    marks.floating |= firstFloating < beforeAmpersand;
    marks.ampersand |= firstAmpersand < length;
    run.template storeRaised<EXPONENT_D_BYTES>(out, beforeAmpersand);
}

// The step over a run of plain bytes: where the run ends, and its store.
template <typename Run>
[[gnu::always_inline]] inline std::size_t storePlainRunOf(const Run& run, char* out,
                                                          FieldMarks& marks) {
    const int length = firstOf(run.template maskOf<NOT_PLAIN_BYTES>());
    storeRunOf(run, out, length, marks);
    return static_cast<std::size_t>(length);
}

template <typename Run> [[gnu::always_inline]] inline std::size_t plainRunLengthOf(const Run& run) {
    return static_cast<std::size_t>(firstOf(run.template maskOf<NOT_PLAIN_BYTES>()));
}

#if defined(__SSE2__)
// A run in two SSE2 registers; the masks of its two blocks as one, the
// first block in the low bits, 32-bit, so that a 32-bit build takes them in
// single registers.
struct Sse2Run {
    __m128i low;
    __m128i high;
    explicit Sse2Run(const unsigned char* block)
        : low(byte_block_detail::load(block)), high(byte_block_detail::load(block + BLOCK_SIZE)) {}
    template <const auto& SET> std::uint32_t maskOf() const {
        using namespace byte_block_detail;
        return byte_block_detail::maskOf(anyOf<SET>(low)) |
               byte_block_detail::maskOf(anyOf<SET>(high)) << BLOCK_SIZE;
    }
    std::uint32_t digitMask() const {
        using namespace byte_block_detail;
        return digitMaskOf(low) | digitMaskOf(high) << BLOCK_SIZE;
    }
    template <const auto& SET> void storeRaised(char* out, int count) const {
        using namespace byte_block_detail;
        // A raised byte's mask is all ones, minus one.
        const __m128i lowRaised = _mm_and_si128(anyOf<SET>(low), placesBelow(count));
        const __m128i highRaised =
            _mm_and_si128(anyOf<SET>(high), placesBelow(count - static_cast<int>(BLOCK_SIZE)));
        _mm_storeu_si128(static_cast<__m128i*>(static_cast<void*>(out)),
                         _mm_sub_epi8(low, lowRaised));
        _mm_storeu_si128(static_cast<__m128i*>(static_cast<void*>(out + BLOCK_SIZE)),
                         _mm_sub_epi8(high, highRaised));
    }
};

[[gnu::always_inline]] inline std::size_t storePlainRunSse2(const unsigned char* block, char* out,
                                                            FieldMarks& marks) {
    return storePlainRunOf(Sse2Run(block), out, marks);
}
#endif

#if SAMPLECONV_AVX2_KERNELS
// A run in one AVX2 register, for the scans built for that unit.
struct Avx2Run {
    __m256i bytes;
    [[SAMPLECONV_AVX2_TARGET]] explicit Avx2Run(const unsigned char* block)
        : bytes(byte_block_detail::loadTwo(block)) {}
    template <const auto& SET> [[SAMPLECONV_AVX2_TARGET]] std::uint32_t maskOf() const {
        using namespace byte_block_detail;
        return maskOfTwo(anyOfTwo<SET>(bytes));
    }
    [[SAMPLECONV_AVX2_TARGET]] std::uint32_t digitMask() const {
        return byte_block_detail::digitMaskOfTwo(bytes);
    }
    template <const auto& SET>
    [[SAMPLECONV_AVX2_TARGET]] void storeRaised(char* out, int count) const {
        using namespace byte_block_detail;
        const __m256i raised = _mm256_and_si256(anyOfTwo<SET>(bytes), placesBelowTwo(count));
        _mm256_storeu_si256(static_cast<__m256i*>(static_cast<void*>(out)),
                            _mm256_sub_epi8(bytes, raised));
    }
};
#endif

[[gnu::always_inline]] inline std::size_t storePlainRun(const unsigned char* block, char* out,
                                                        FieldMarks& marks) {
#if defined(__SSE2__)
    return storePlainRunSse2(block, out, marks);
#else
    return storePlainRunScalar(block, out, marks);
#endif
}

// The store alone of a run known to be `length` plain bytes, as
// storePlainRun() stores it.
[[gnu::always_inline]] inline void storeRun(const unsigned char* block, char* out, int length,
                                            FieldMarks& marks) {
#if defined(__SSE2__)
    storeRunOf(Sse2Run(block), out, length, marks);
#else
    storeRunScalar(block, out, static_cast<std::size_t>(length), marks);
#endif
}

// The length alone of the run that storePlainRun() would store.
inline std::size_t plainRunLength(const unsigned char* block) {
#if defined(__SSE2__)
    return plainRunLengthOf(Sse2Run(block));
#else
    std::size_t length = 0;
    while (length < RUN_SIZE && isPlain(classOf(block[length])))
        ++length;
    return length;
#endif
}

// How many blanks begin the BLOCK_SIZE bytes at `block`.
inline std::size_t blankRunLength(const unsigned char* block) {
#if defined(__SSE2__)
    using namespace byte_block_detail;
    // The places past the block count as bytes that are no blank.
    return static_cast<std::size_t>(std::countr_one(maskOf(anyOf<BLANK_BYTES>(load(block)))));
#else
    std::size_t length = 0;
    while (length < BLOCK_SIZE && isBlank(block[length]))
        ++length;
    return length;
#endif
}

// Reads past the blanks from `byte`, the byte just read, on and returns the
// first byte after them. A second blank in a row begins a run (columns
// padded to a width), which goes a block at a time where the bytes are at
// hand; a single blank costs no more than its test.
template <typename Source> [[gnu::always_inline]] inline int passBlanks(Source& source, int byte) {
    while (isBlank(byte)) {
        byte = source.read();
        if (!isBlank(byte)) break;
        if (const unsigned char* block = source.atHandFromLast(BLOCK_SIZE)) {
            source.skip(blankRunLength(block) - 1);
            byte = source.read();
        }
    }
    return byte;
}

// The bytes that a field read from the masks would read otherwise than the
// scanner: a quote, which changes where a field ends and what it holds; a
// lone CR, whose line end depends on the byte after it. (A D letter and an
// ampersand change only the bytes a field keeps and its floating mark, which
// the steps that store its text settle as the scanner's do.) Masks that
// mark the quotes as well tell where a field quoted in whole ends.
constexpr bool leavesMasks(ByteClass kind) {
    return kind == QUOTE || kind == LONE_CR;
}

constexpr bool isQuote(ByteClass kind) {
    return kind == QUOTE;
}

// separatorEndAt() for the class of each byte, for the fields found in the
// masks, whose separators are settled from their bytes alone.
constexpr std::array<SeparatorEnd, 256> makeSeparatorEnds() {
    std::array<SeparatorEnd, 256> ends{};
    for (std::size_t byte = 0; byte < ends.size(); ++byte)
        ends[byte] = separatorEndAt(classOf(static_cast<int>(byte)));
    return ends;
}

inline constexpr std::array<SeparatorEnd, 256> SEPARATOR_ENDS = makeSeparatorEnds();

// Among the bytes that do not leave the masks, a separator takes the byte it
// ends at where that byte ends a field and is no blank: so the masks tell
// it too.
constexpr bool separatorsTakeTheFieldEndsThatAreNoBlanks() {
    for (std::size_t byte = 0; byte < SEPARATOR_ENDS.size(); ++byte) {
        const ByteClass kind = classOf(static_cast<int>(byte));
        if (leavesMasks(kind)) continue;
        if (SEPARATOR_ENDS[byte].takesByte != (endsField(kind) && !isBlankClass(kind)))
            return false;
    }
    return true;
}
static_assert(separatorsTakeTheFieldEndsThatAreNoBlanks());

inline constexpr auto FIELD_END_BYTES = bytesOf<endsField>();
inline constexpr auto LEAVING_BYTES = bytesOf<leavesMasks>();
inline constexpr auto QUOTE_BYTES = bytesOf<isQuote>();

} // namespace field_scanner_detail

// The steps a scan takes over runs of plain bytes: those of the unit the
// program is built for.
struct PlainRunSteps {
    static std::size_t store(const unsigned char* block, char* out,
                             field_scanner_detail::FieldMarks& marks) {
        return field_scanner_detail::storePlainRun(block, out, marks);
    }
    // The store of a run known to be `length` plain bytes.
    static void storeKnown(const unsigned char* block, char* out, int length,
                           field_scanner_detail::FieldMarks& marks) {
        field_scanner_detail::storeRun(block, out, length, marks);
    }
    static std::size_t length(const unsigned char* block) {
        return field_scanner_detail::plainRunLength(block);
    }
};

#if SAMPLECONV_AVX2_KERNELS
// The same steps in AVX2 registers, for a scan built for that unit.
// A scan's body is built for the unit the program is built for, so it calls
// these; each is one function with its step built into it.
struct PlainRunStepsAvx2 {
    [[gnu::flatten, SAMPLECONV_AVX2_TARGET]] static std::size_t
    store(const unsigned char* block, char* out, field_scanner_detail::FieldMarks& marks) {
        using namespace field_scanner_detail;
        return storePlainRunOf(Avx2Run(block), out, marks);
    }
    [[gnu::flatten, SAMPLECONV_AVX2_TARGET]] static std::size_t length(const unsigned char* block) {
        using namespace field_scanner_detail;
        return plainRunLengthOf(Avx2Run(block));
    }
    [[gnu::flatten, SAMPLECONV_AVX2_TARGET]] static void
    storeKnown(const unsigned char* block, char* out, int length,
               field_scanner_detail::FieldMarks& marks) {
        using namespace field_scanner_detail;
        storeRunOf(Avx2Run(block), out, length, marks);
    }
};
#endif

// How many bytes one classification covers: a few records of most files.
inline constexpr std::size_t CLASSIFIED_SIZE = 4 * BLOCK_SIZE;

// Whether a mask of the classified bytes fits one register. Where it takes
// two (a 32-bit build), each shift of it is a few instructions, and finding
// one record's fields in the masks gains nothing over scanning them; the
// AVX2 kernel that reads several records in a row still gains there.
inline constexpr bool MASKS_FIT_A_REGISTER = sizeof(std::uintptr_t) >= sizeof(std::uint64_t);

// The classes of a run of bytes as the scanner sees them, bit i of a Word
// for byte i: as many bytes as the Word has bits. With QUOTES, the quotes
// too, so that the fields quoted in whole are found in them.
template <typename Word, bool QUOTES = false> struct ByteClassMasksOf {
    static constexpr std::size_t SIZE = 8 * sizeof(Word);
    static constexpr bool MARKS_QUOTES = QUOTES;
    Word blanks = 0;
    Word fieldEnds = 0; // the bytes that end a field outside quotes
    Word leaving = 0;   // the bytes the masks leave to the scanner
    Word quotes = 0;    // with QUOTES only
    // The decimal digits, for the numbers read where they stand.
    Word digits = 0;
};

// The masks of CLASSIFIED_SIZE bytes.
using ByteClassMasks = ByteClassMasksOf<std::uint64_t>;
static_assert(ByteClassMasks::SIZE == CLASSIFIED_SIZE);

// Where a 128-bit integer is at hand (a 64-bit build by GCC or clang), the
// masks of twice as many bytes, so that the records of up to that many are
// found in one classification too.
#if defined(__SIZEOF_INT128__) && defined(__GNUC__)
#define SAMPLECONV_WIDE_MASKS 1
__extension__ typedef unsigned __int128 WideMaskWord;
using WideByteClassMasks = ByteClassMasksOf<WideMaskWord, true>;
#else
#define SAMPLECONV_WIDE_MASKS 0
#endif

// The widest masks that this build has.
#if SAMPLECONV_WIDE_MASKS
using WidestByteClassMasks = WideByteClassMasks;
#else
using WidestByteClassMasks = ByteClassMasks;
#endif

// The plain statement, byte by byte from the class table, and the reference
// for the wide one.
template <typename Masks = ByteClassMasks> Masks classifyScalar(const unsigned char* bytes) {
    using namespace field_scanner_detail;
    using Word = decltype(Masks::blanks);
    Masks masks;
    for (std::size_t at = 0; at < Masks::SIZE; ++at) {
        const ByteClass kind = classOf(bytes[at]);
        const Word bit = Word{1} << at;
        if (isBlankClass(kind)) masks.blanks |= bit;
        if (endsField(kind)) masks.fieldEnds |= bit;
        if (leavesMasks(kind)) masks.leaving |= bit;
        if (Masks::MARKS_QUOTES && isQuote(kind)) masks.quotes |= bit;
    }
    for (std::size_t at = 0; at < Masks::SIZE; at += BLOCK_SIZE)
        masks.digits |= Word{byte_block_detail::digitMaskScalar(bytes + at)} << at;
    return masks;
}

#if defined(__SSE2__)
// The wide statement, a run of RUN_SIZE bytes a step, as a Run holds them in
// registers (Sse2Run, Avx2Run), which also has `digitMask()`.
template <typename Masks, typename Run>
[[gnu::always_inline]] inline Masks classifyRuns(const unsigned char* bytes) {
    using namespace field_scanner_detail;
    using Word = decltype(Masks::blanks);
    Masks masks;
    // Unrolled, so that each run's masks move to their places by shifts of
    // known width.
#pragma GCC unroll 4
    for (std::size_t at = 0; at < Masks::SIZE; at += RUN_SIZE) {
        const Run run(bytes + at);
        masks.blanks |= Word{run.template maskOf<BLANK_BYTES>()} << at;
        masks.fieldEnds |= Word{run.template maskOf<FIELD_END_BYTES>()} << at;
        masks.leaving |= Word{run.template maskOf<LEAVING_BYTES>()} << at;
        if constexpr (Masks::MARKS_QUOTES)
            masks.quotes |= Word{run.template maskOf<QUOTE_BYTES>()} << at;
        masks.digits |= Word{run.digitMask()} << at;
    }
    return masks;
}

template <typename Masks = ByteClassMasks> Masks classifySse2(const unsigned char* bytes) {
    return classifyRuns<Masks, field_scanner_detail::Sse2Run>(bytes);
}
#endif

#if SAMPLECONV_AVX2_KERNELS
// Two blocks at a time, for the processors that have AVX2.
template <typename Masks = ByteClassMasks>
[[SAMPLECONV_AVX2_TARGET]] inline Masks classifyAvx2(const unsigned char* bytes) {
    return classifyRuns<Masks, field_scanner_detail::Avx2Run>(bytes);
}
#endif

template <typename Masks = ByteClassMasks> Masks classify(const unsigned char* bytes) {
#if defined(__SSE2__)
    return classifySse2<Masks>(bytes);
#else
    return classifyScalar<Masks>(bytes);
#endif
}

// A field found in classified bytes: where its text begins, after its
// leading blanks, how many bytes it stores, and how it ended; whether it is
// quoted in whole, its stored bytes then after the opening quote.
struct FieldInMasks {
    std::uint8_t begin = 0;
    std::uint8_t length = 0;
    FieldEnd end = FieldEnd::NOTHING;
    bool quoted = false;
    // Where its stored bytes begin.
    unsigned storedBegin() const { return begin + (quoted ? 1u : 0u); }
};

// How many bytes from a field's first one on a window of the masks holds:
// all of them where a mask fits one register; where it takes two, 32, so
// that the bit scans within a field take one register each.
inline constexpr unsigned MASK_WINDOW_SIZE = MASKS_FIT_A_REGISTER ? 64 : 32;

// The fields that COUNT scans in a row would read from the classified bytes
// at `bytes`, found by bit scans of their masks. Returns how many bytes the
// scans take, the last of them put back when `lastPutBack` says so; 0 when
// the scans would read past the classified bytes or meet a byte that leaves
// the masks, or when a scan reads more bytes than a window of the masks
// holds, and the fields must be scanned byte by byte.
template <std::size_t COUNT, typename Masks>
[[gnu::always_inline]] inline std::size_t
fieldsInMasks(const unsigned char* bytes, const Masks& masks,
              std::array<FieldInMasks, COUNT>& fields, bool& lastPutBack) {
    using namespace field_scanner_detail;
    using Word = decltype(Masks::blanks);
    constexpr unsigned SIZE = Masks::SIZE;
    static_assert(SIZE <= std::numeric_limits<std::uint8_t>::max() + 1);
    using Window = std::conditional_t<MASK_WINDOW_SIZE == 64, std::uint64_t, std::uint32_t>;
    static_assert(MASK_WINDOW_SIZE == std::numeric_limits<Window>::digits);
    // The bits below the lowest set bit, all of them for none.
    const auto bitsBefore = [](Window window) {
        return static_cast<unsigned>(std::countr_zero(window));
    };
    unsigned at = 0;       // the first byte the next scan reads
    unsigned lastRead = 0; // the last byte a scan read
    // Every place a scan finds, counted from its window's first byte, or-ed:
    // at least MASK_WINDOW_SIZE once one lies past the window.
    unsigned spread = 0;
    bool putBack = false;
    // A quote that opens a field which the masks cannot settle.
    bool unsettled = false;
    // Every place found lies at or past the one before, so the last byte read
    // lies within the classified bytes and each scan's window only where
    // every place before it does: those two tests stand for all. Past them
    // the places are of no use, and taken modulo the sizes they keep each
    // shift and load in bounds.
    static_assert(std::has_single_bit(SIZE));
    const auto inWindow = [](unsigned place) { return place & (MASK_WINDOW_SIZE - 1); };
    // Unrolled, so that the fields found stay in registers for the caller,
    // which reads them at once, instead of going through memory.
#pragma GCC unroll 3
    for (FieldInMasks& field : fields) {
        // The window of a scan begins at the first classified byte where it
        // holds them all, and at the scan's own first byte otherwise; its
        // places past the classified bytes are zeros, which no scan reads as
        // the masks say.
        const unsigned origin = MASK_WINDOW_SIZE >= SIZE ? 0 : at;
        const unsigned from = origin & (SIZE - 1);
        const auto others = static_cast<Window>(~(masks.blanks >> from));
        const auto fieldEnds = static_cast<Window>(masks.fieldEnds >> from);
        const unsigned begin = (at - origin) + bitsBefore(others >> inWindow(at - origin));
        unsigned end = begin + bitsBefore(static_cast<Window>(fieldEnds >> inWindow(begin)));
        unsigned length = end - begin;
        bool quoted = false;
        if constexpr (Masks::MARKS_QUOTES) {
            // A quote that opens the field quotes it in whole where the next
            // quote closes it with no comma or line end before, and the
            // field ends right after: its text lies between them.
            const auto quotes = static_cast<Window>(masks.quotes >> from);
            quoted = (quotes >> inWindow(begin) & 1) != 0;
            // Quoted fields are rare in most files.
            if (quoted) [[unlikely]] {
                const unsigned close =
                    begin + 1 + bitsBefore(static_cast<Window>(quotes >> inWindow(begin + 1)));
                const unsigned hardEnd =
                    begin + 1 +
                    bitsBefore(static_cast<Window>((fieldEnds & others) >> inWindow(begin + 1)));
                unsettled |= (fieldEnds >> inWindow(close + 1) & 1) == 0 || hardEnd <= close;
                end = close + 1;
                length = close - begin - 1;
            }
        }
        const unsigned after = end + bitsBefore(static_cast<Window>(others >> inWindow(end)));
        spread |= after;
        lastRead = origin + after;
        // Whether the separator takes the byte it ends at comes from the
        // masks, so that the next scan's start waits for no load; how it
        // ends the field, from the byte.
        const bool takesByte = ((fieldEnds & others) >> inWindow(after) & 1) != 0;
        const SeparatorEnd separator = SEPARATOR_ENDS[bytes[lastRead & (SIZE - 1)]];
        field = {static_cast<std::uint8_t>(origin + begin), static_cast<std::uint8_t>(length),
                 separator.end, quoted};
        putBack = !takesByte;
        at = lastRead + (takesByte ? 1 : 0);
    }
    // A window that holds the classified bytes holds every place within them.
    if (lastRead >= SIZE || (MASK_WINDOW_SIZE < SIZE && spread >= MASK_WINDOW_SIZE) || unsettled)
        return 0;
    // Up to the first byte that leaves them, the masks read as the scanner
    // does; so one among the bytes read may have made them read otherwise,
    // and one past them was never read by either. Where they mark the
    // quotes, every quote read opens a field settled above, closes one, or
    // is stored within a field that it does not open, as the scanner does.
    const Word leaving = Masks::MARKS_QUOTES ? masks.leaving & ~masks.quotes : masks.leaving;
    const Word read = (Word{2} << lastRead) - 1;
    if ((leaving & read) != 0) return 0;
    lastPutBack = putBack;
    return lastRead + 1;
}

// How many bytes from a field's begin on storeFieldInMasks() loads.
inline constexpr std::size_t FIELD_IN_MASKS_READS = 2 * field_scanner_detail::RUN_SIZE;

// Stores the text of `found`, a field of the classified bytes at `bytes`,
// as the scanner keeps it, with the scanner's own steps over runs of plain
// bytes: its bytes are plain, or blanks within its quotes, which no step
// changes; the FIELD_IN_MASKS_READS bytes from its begin on are loaded,
// whatever its length.
template <typename Runs = PlainRunSteps>
[[gnu::always_inline]] inline void storeFieldInMasks(const unsigned char* bytes,
                                                     const FieldInMasks& found, FieldText& field) {
    using namespace field_scanner_detail;
    // A field found in the masks lies within one window of them.
    static_assert(MASK_WINDOW_SIZE <= FIELD_IN_MASKS_READS &&
                  sizeof field.text >= FIELD_IN_MASKS_READS);
    FieldMarks marks;
    const unsigned char* const begin = bytes + found.storedBegin();
    // Mostly one step: few fields store more than a run.
    constexpr int RUN = static_cast<int>(RUN_SIZE);
    const int length = found.length;
    Runs::storeKnown(begin, field.text, std::min(length, RUN), marks);
    if (length > RUN) Runs::storeKnown(begin + RUN, field.text + RUN, length - RUN, marks);
    field.text[found.length] = '\0';
    field.length = found.length;
    field.isFloating = marks.floating;
}

// Reads the next field into `field` and settles the separator after it: at
// most one comma or line end, with blanks around it, separates two fields;
// any other byte goes back to begin the next field. Returns how the field
// ended; RAN_OUT, with the source in an undefined place, when a source that
// may run out did.
//
// A Source has read() (a byte, INPUT_END, or RAN_OUT when MAY_RUN_OUT),
// putBack() for the byte just read, atHandFromLast(n) for the n bytes from
// the byte just read on when they are at hand, skip(n) to take n bytes at
// once, and markTextBegin(), told that the byte just read is the first
// after the leading blanks.
//
// `Runs` takes the steps over runs of plain bytes, as PlainRunSteps does.
//
// Inlined into the reader, so that the in-place source's pointers stay in
// registers.
template <FieldUse USE = FieldUse::KEPT, typename Runs = PlainRunSteps, typename Source>
[[gnu::always_inline]] inline FieldEnd scanField(Source& source, FieldText& field) {
    using namespace field_scanner_detail;
    int byte = source.read();
    // Only a source that cannot run out meets the end of the data; one that
    // can gives up there and the scan is made again.
    [[maybe_unused]] const bool nothingRead = !Source::MAY_RUN_OUT && byte == INPUT_END;
    byte = passBlanks(source, byte);
    source.markTextBegin();

    // The bytes as the input has them are kept where the field is read
    // through the input, whose bytes are gone once read; a field read in
    // place is shown again from its bytes when a message needs it.
    constexpr bool KEEPS_SHOWN =
        USE == FieldUse::SHOWN || (USE == FieldUse::KEPT && !Source::MAY_RUN_OUT);
    char* const text = field.text;
    char* const shown = field.shown;
    std::size_t length = 0;
    bool quoted = false;
    FieldMarks marks;
    // The stored byte at `length`, as the field keeps it and as it stands.
    const auto store = [&](char kept, char asItStands) {
        if constexpr (USE == FieldUse::KEPT) text[length] = kept;
        if constexpr (KEEPS_SHOWN) shown[length] = asItStands;
        ++length;
    };
    for (;;) {
        const ByteClass kind = classOf(byte);
        if (isPlain(kind)) {
            // Runs of plain bytes, the bulk of most fields, move up to
            // RUN_SIZE at a time from the byte just read on.
            const unsigned char* block = nullptr;
            if (length <= FIELD_MAX - RUN_SIZE) block = source.atHandFromLast(RUN_SIZE);
            if (block != nullptr) {
                std::size_t run = 0;
                if constexpr (USE == FieldUse::KEPT) {
                    run = Runs::store(block, text + length, marks);
                } else {
                    run = Runs::length(block);
                    if constexpr (USE == FieldUse::SHOWN) std::memcpy(shown + length, block, run);
                }
                length += run;
                source.skip(run - 1);
            } else {
                const auto asItStands = static_cast<char>(byte);
                if constexpr (USE == FieldUse::KEPT) {
                    store(static_cast<char>(
                              storedByte(kind, static_cast<unsigned char>(byte), marks)),
                          asItStands);
                } else {
                    store(asItStands, asItStands);
                }
            }
        } else if (endsEvenQuoted(kind) || (endsField(kind) && !quoted)) {
            break; // a line end ends the field even inside an open quote
        } else if (kind == QUOTE) {
            if (quoted) {
                quoted = false;
            } else if (length == 0) {
                quoted = true;
            } else {
                store('"', '"');
            }
        } else { // a blank or a comma inside quotes
            store(static_cast<char>(byte), static_cast<char>(byte));
        }
        byte = source.read();
        // A quoted stretch does not continue across the cut.
        if (length == FIELD_MAX) break;
    }
    if constexpr (USE == FieldUse::KEPT) {
        text[length] = '\0';
        field.length = length;
        field.isFloating = marks.floating;
    }

    // Blanks after a field are mostly one or a few, which the byte loop
    // passes over sooner than a block step would.
    while (isBlank(byte))
        byte = source.read();
    const ByteClass after = classOf(byte);
    const SeparatorEnd separator = separatorEndAt(after);
    if (separator.takesByte) return separator.end;
    // A source that may run out has no end of the data, only an end of the
    // bytes at hand; one that cannot has no such end.
    if (after == NO_BYTE) {
        if constexpr (Source::MAY_RUN_OUT) return FieldEnd::RAN_OUT;
        return nothingRead ? FieldEnd::NOTHING : FieldEnd::DATA_END;
    }
    FieldEnd end = separator.end;
    if (after == LONE_CR) {
        // The byte after a lone CR stays, unless it ends the line too.
        byte = source.read();
        const ByteClass next = classOf(byte);
        if (next == LINE_END) return FieldEnd::LINE_END;
        if (next == NO_BYTE) {
            if constexpr (Source::MAY_RUN_OUT) return FieldEnd::RAN_OUT;
            return FieldEnd::LINE_END;
        }
        end = FieldEnd::LINE_END;
    }
    source.putBack(byte);
    return end;
}
