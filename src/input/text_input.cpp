#include "input/text_input.h"

#include "input/byte_block.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;
constexpr unsigned char CTRL_Z = 0x1A;
constexpr unsigned char ZERO = 0x00;

// The bytes that stop the text: the first 0x1A ends the data, and a zero
// byte before it shows that the data is no text.
constexpr std::array<unsigned char, 2> STOP_BYTES = {CTRL_Z, ZERO};
using StopByteWatch = ZeroOrByteWatch<CTRL_Z>;
// The bytes that make a fetch more than a copy of what was read.
constexpr std::array<unsigned char, 3> TRANSLATED_BYTES = {CR, CTRL_Z, ZERO};

// A CR LF pair begins at `at`, before `end`: the two are delivered as one
// LF. A CR whose partner lies past `end` is no pair there.
bool beginsPair(const unsigned char* at, const unsigned char* end) {
    return at[0] == CR && at + 1 != end && at[1] == LF;
}

} // namespace

TextInput::TextInput(std::size_t fetchSize)
    : fetchSize_(std::clamp<std::size_t>(fetchSize, 1, FETCH_SIZE)) {}

bool TextInput::open(std::string_view name) {
    if (isOpen()) return false;
    if (name.empty()) {
        openError_ = ENOENT; // nothing in the file system is touched
        return false;
    }
    std::int64_t length = 0;
    openError_ = file_.openForReading(name, length);
    if (openError_ != 0) return false;
    reset(length, fetched());
    // An empty file has ended before any read; otherwise the first fetch
    // finds where the length is reached.
    lengthReached_ = length_ <= 0 ? fetched() : std::end(buffer_);
    settlePlainEnd();
    return true;
}

bool TextInput::close() {
    if (!isOpen()) return false;
    file_.close(); // a failure on release changes nothing for the reader
    reset(0, nullptr);
    lengthReached_ = nullptr;
    settlePlainEnd();
    return true;
}

void TextInput::reset(std::int64_t length, unsigned char* position) {
    length_ = length;
    fetchStart_ = 0;
    fetchEnd_ = 0;
    next_ = position;
    delivered_ = position;
    putBackEnd_ = nullptr;
    endFlag_ = false;
    sourceDone_ = false;
    stoppedAtByte_ = false;
    heldCr_ = false;
    readError_ = 0;
    zeroAt_ = -1;
    headCount_ = 0;
}

bool TextInput::atEndSlow() {
    if (!isOpen()) return true;
    if (next_ < putBackEnd_) return false; // a put-back byte is pending
    if (endFlag_) return true;
    for (;;) {
        if (next_ >= lengthReached_) return true;
        if (next_ != delivered_) return false;
        // A failed read ends the data for good, but only after the bytes
        // that stood before it: a CR held back from the last good fetch is
        // delivered by the failing one.
        if (stoppedAtByte_ || readError_ != 0) return true;
        if (sourceDone_) return false;
        // Looking ahead delivers nothing and leaves the position where it
        // is, but lets a 0x1A or a zero byte at the start of the next fetch
        // end the data now.
        fetch();
    }
}

int TextInput::readSlow() {
    if (!isOpen()) return INPUT_END;
    while (next_ == delivered_) {
        if (sourceDone_) {
            // A failed read is answered by readError(), not by the end flag.
            if (readError_ == 0) endFlag_ = true;
            return INPUT_END;
        }
        fetch();
    }
    return *next_++;
}

bool TextInput::fetch() {
    int error = deferredError_;
    const std::ptrdiff_t got = error != 0 ? -1 : readPiece(error);
    deferredError_ = 0;
    return deliver(got, error);
}

std::ptrdiff_t TextInput::readPiece(int& error) {
    return file_.read(raw_ + (heldCr_ ? 1 : 0), fetchSize_, error);
}

void TextInput::topUpSlow() {
    // Only while the data goes on past the bytes at hand: not once the
    // length is reached among them or the source has ended.
    // The bytes at hand must fit the room in front of the fetched ones.
    const auto carried = static_cast<std::size_t>(delivered_ - next_);
    if (!isOpen() || sourceDone_ || readError_ != 0 || deferredError_ != 0 ||
        lengthReached_ != std::end(buffer_) || carried > TOP_UP_MAX)
        return;
    int error = 0;
    const std::ptrdiff_t got = readPiece(error);
    if (got < 0) {
        deferredError_ = error != 0 ? error : EIO;
        return;
    }
    // The bytes at hand, put-back ones among them, go just before the new
    // piece; the room before them still holds PUTBACK_CAPACITY bytes.
    const std::ptrdiff_t pending = putBackEnd_ > next_ ? putBackEnd_ - next_ : 0;
    unsigned char* const carriedAt = fetched() - carried;
    std::memmove(carriedAt, next_, carried);
    deliver(got, 0);
    next_ = carriedAt;
    putBackEnd_ = pending != 0 ? carriedAt + pending : nullptr;
    settlePlainEnd();
}

bool TextInput::deliver(std::ptrdiff_t got, int error) {
    fetchStart_ = fetchEnd_;
    std::size_t count = 0;
    if (heldCr_) {
        raw_[0] = CR;
        count = 1;
        heldCr_ = false;
    }
    bool dataEnds = true;
    if (got < 0) {
        readError_ = error != 0 ? error : EIO;
        sourceDone_ = true;
    } else if (got == 0) {
        sourceDone_ = true;
    } else {
        unsigned char* const fresh = raw_ + count;
        const auto gotCount = static_cast<std::size_t>(got);
        const std::int64_t offset = fetchStart_ + (fresh - raw_);
        if (offset < static_cast<std::int64_t>(sizeof head_)) keepHead(fresh, gotCount, offset);
        // A 0x1A or a zero byte among them is found by the translation.
        count += gotCount;
        dataEnds = false;
    }
    // A CR at the end of a fetch waits for the next one to show whether an
    // LF follows; where the data ends it stays a CR.
    if (!dataEnds && raw_[count - 1] == CR) {
        heldCr_ = true;
        --count;
    }
    fetchEnd_ = fetchStart_ + static_cast<std::int64_t>(count);
    lengthReached_ = locateLength(count);
    next_ = fetched();
    putBackEnd_ = nullptr; // a fetch happens only with nothing put back
    // The translation looks at every byte, and watches for the bytes that
    // stop the text on the way: one pass over the bytes finds them all.
    bool sawStop = false;
    delivered_ = translate(count, sawStop);
    if (sawStop) [[unlikely]]
        endAtStopByte(count);
    settlePlainEnd();
    return delivered_ != next_;
}

void TextInput::endAtStopByte(std::size_t rawCount) {
    const std::size_t at = firstIndexOf<STOP_BYTES>(raw_, rawCount);
    if (raw_[at] == ZERO) zeroAt_ = fetchStart_ + static_cast<std::int64_t>(at);
    // The data ends there: a CR just before it stays a CR, and nothing
    // after it is read.
    stoppedAtByte_ = true;
    sourceDone_ = true;
    heldCr_ = false;
    fetchEnd_ = fetchStart_ + static_cast<std::int64_t>(at);
    lengthReached_ = locateLength(at);
    bool sawStop = false;
    delivered_ = translate(at, sawStop);
}

void TextInput::settlePlainEnd() {
    // After a failed read no byte is plain: every pointer lies past buffer_[0].
    plainEnd_ = readError_ != 0 ? std::begin(buffer_) : std::min(delivered_, lengthReached_);
}

void TextInput::keepHead(const unsigned char* fresh, std::size_t count, std::int64_t offset) {
    const auto first = static_cast<std::size_t>(offset);
    for (std::size_t i = 0; i < count && first + i < sizeof head_; ++i)
        head_[first + i] = fresh[i];
    headCount_ = std::max(headCount_, std::min(sizeof head_, first + count));
}

bool TextInput::beginsAsUtf16() const {
    return headCount_ == 2 &&
           ((head_[0] == 0xFF && head_[1] == 0xFE) || (head_[0] == 0xFE && head_[1] == 0xFF));
}

const unsigned char* TextInput::locateLength(std::size_t rawCount) const {
    const std::int64_t needed = length_ - fetchStart_;
    if (needed <= 0) return fetched();
    // Not reached in this fetch: a place past every byte a fetch can deliver.
    if (needed > static_cast<std::int64_t>(rawCount)) return std::end(buffer_);
    // The raw byte that completes the length is delivered at its own index
    // less one for each CR LF pair that ends at or before it. This runs once
    // a file, so the bytes go one by one.
    const std::size_t last = static_cast<std::size_t>(needed - 1);
    const unsigned char* const stop = raw_ + last + 1;
    std::size_t pairs = 0;
    for (const unsigned char* at = raw_; at < stop; ++at)
        pairs += beginsPair(at, stop) ? 1 : 0;
    return fetched() + (last - pairs) + 1;
}

namespace {

// Where a CR LF pair begins among the STEP bytes from `in`, one bit a byte:
// beginsPair() for STEP places at once, the byte after them at hand.
template <std::size_t STEP> std::uint32_t pairsAt(const unsigned char* in) {
    static_assert(STEP <= 32);
    std::uint32_t pairs = 0;
    for (std::size_t at = 0; at < STEP; at += BLOCK_SIZE)
        pairs |= (equalMask(in + at, CR) & equalMask(in + at + 1, LF)) << at;
    return pairs;
}

// Delivers the STEP bytes from `in` to `out` when at most one CR LF pair
// begins among them, as the bytes before its CR and, by a second store over
// the rest, the bytes after it; no branch depends on where the line end
// falls. Without a pair the second store starts at the last byte and drops
// nothing. Reads up to 2 * STEP bytes from `in`.
template <std::size_t STEP> bool keepStep(const unsigned char*& in, unsigned char*& out) {
    const std::uint32_t pairs = pairsAt<STEP>(in);
    if ((pairs & (pairs - 1)) != 0) return false;
    const std::size_t dropped = pairs != 0 ? 1 : 0;
    const auto at =
        static_cast<std::size_t>(std::countr_zero(pairs | std::uint32_t{1} << (STEP - 1)));
    std::memcpy(out, in, STEP);
    std::memcpy(out + at, in + at + dropped, STEP);
    in += STEP;
    out += STEP - dropped;
    return true;
}

} // namespace

unsigned char* TextInput::translate(std::size_t rawCount, bool& sawStop) {
    StopByteWatch stops;
    const unsigned char* in = raw_;
    const unsigned char* const end = raw_ + rawCount;
    unsigned char* out = fetched();
    // Files written with LF line ends hold no CR: a fetch without one, and
    // without a byte that stops the text, is delivered as it came, in one
    // copy. A CR LF file finds its first CR within its first line.
    if (firstIndexOf<TRANSLATED_BYTES>(in, rawCount) == rawCount) {
        std::memcpy(out, in, rawCount);
        sawStop = false;
        return out + rawCount;
    }
    // A CR is dropped when an LF follows it; every other byte is kept.
    const auto keepOne = [&in, &out, end] {
        *out = *in;
        out += beginsPair(in, end) ? 0 : 1;
        ++in;
    };
    // Most lines are longer than 32 bytes, so most steps of 32 hold at most
    // one line end, which steps of 16 would take two turns for.
    // Steps with more go in halves, and a half with more byte by byte.
    constexpr std::size_t STEP = 2 * BLOCK_SIZE;
    while (end - in > static_cast<std::ptrdiff_t>(2 * STEP)) {
        // Each block is watched once, as the step begins. A step or a half
        // takes 32 or 16 bytes, and a half read byte by byte all its 16, so
        // every step begins on a 16-byte boundary, as raw_ does.
        stops.watchAlignedBlock(in);
        stops.watchAlignedBlock(in + BLOCK_SIZE);
        if (keepStep<STEP>(in, out)) continue;
        for (int half = 0; half < 2; ++half) {
            if (keepStep<BLOCK_SIZE>(in, out)) continue;
            const unsigned char* const stop = in + BLOCK_SIZE;
            while (in < stop)
                keepOne();
        }
    }
    stops.watchBytes(in, static_cast<std::size_t>(end - in));
    while (in != end)
        keepOne();
    sawStop = stops.seen();
    return out;
}
