// The input file delivered one byte at a time as Windows text: CR LF reaches
// the reader as LF, the first 0x1A ends the data. One byte of look-behind
// room per field is all the reader needs; a few more are kept. Text never
// holds a zero byte: the first one before the 0x1A ends the data as well,
// and is kept for the run to refuse the file.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int INPUT_END = -1;
inline constexpr std::size_t FETCH_SIZE = 8192;
inline constexpr std::size_t PUTBACK_CAPACITY = 4;
// The most bytes topUp() keeps at hand.
inline constexpr std::size_t TOP_UP_MAX = 256;

class TextInput {
  public:
    // `fetchSize` (1 to FETCH_SIZE) lets tests move the fetch boundaries.
    explicit TextInput(std::size_t fetchSize = FETCH_SIZE);
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    bool open(std::string_view name);
    bool close();
    // Why the last open failed: an error number (ENOENT for an empty name),
    // platform::NOT_A_REGULAR_FILE, or 0 after an open that succeeded.
    int openError() const { return openError_; }
    bool isOpen() const { return file_.isOpen(); }

    // True once no data is left; also true for a closed input and once a
    // read has failed for good and the bytes before it are read.
    bool atEnd() {
        // Bytes remain before the length is reached: the common case.
        if (next_ < plainEnd_) return false;
        return atEndSlow();
    }

    // The next byte (0 to 255) or INPUT_END.
    int readByte() {
        if (next_ != delivered_) return *next_++;
        return readSlow();
    }
    // Put-back bytes go into the room in front of the unread bytes, so a
    // read needs no separate check for them.
    bool putBack(int byte) {
        if (!isOpen() || !stepBack()) return false;
        *next_ = static_cast<unsigned char>(byte);
        return true;
    }

    // The bytes that reads would deliver next, as far as they are at hand,
    // put-back bytes first. A scanner may read them in place and then take
    // the ones it used with advance(), exactly as that many reads would.
    std::span<const unsigned char> window() const { return {next_, delivered_}; }
    void advance(std::size_t count) { next_ += count; }
    // Where fewer than `wanted` bytes are at hand (and at most TOP_UP_MAX)
    // and the data goes on past them, fetches the next piece now, behind them,
    // so that a scanner finds a whole record in the window. The bytes
    // delivered stay those that reads deliver; a read that fails here is
    // answered where the bytes at hand run out, as without the top-up.
    void topUp(std::size_t wanted) {
        if (static_cast<std::size_t>(delivered_ - next_) < wanted) topUpSlow();
    }
    // Puts back the last byte advance() took, exactly as putBack() would.
    // The byte still stands there, so it is not stored again: the next scan
    // loads those bytes at once, and a store just before would stall it.
    void putBackTaken() { stepBack(); }

    // The error number of a read that failed for a reason other than the
    // end of the file, or 0.
    int readError() const { return readError_; }
    // The file offset of the first zero byte before the end of the data, or
    // -1 while none has been met; the data ends there.
    std::int64_t zeroByteOffset() const { return zeroAt_; }
    // Whether the file begins with a byte-order mark of UTF-16 (FF FE or
    // FE FF), as far as it has been read.
    bool beginsAsUtf16() const;

  private:
    // Keeps what the fetch of the `count` bytes at `fresh`, which begin at
    // file offset `offset`, brings of the file's first bytes.
    void keepHead(const unsigned char* fresh, std::size_t count, std::int64_t offset);
    // Makes room for one more put-back byte in front of the unread ones;
    // false when the room is full.
    bool stepBack() {
        if (next_ >= putBackEnd_) putBackEnd_ = next_; // none pending
        if (putBackEnd_ - next_ == static_cast<std::ptrdiff_t>(PUTBACK_CAPACITY)) return false;
        --next_;
        return true;
    }
    // Every member but lengthReached_ as it stands before the first fetch of
    // a file of `length` bytes, with the cursor at `position`.
    void reset(std::int64_t length, unsigned char* position);
    int readSlow();
    void topUpSlow();
    bool atEndSlow();
    // Sets plainEnd_ from delivered_, lengthReached_ and readError_.
    void settlePlainEnd();
    // Fetches and translates the next piece of the file; false when no
    // byte could be added.
    bool fetch();
    // Reads the next piece of the file into raw_, behind a CR held from the
    // last fetch: the count, or -1 with the error in `error`.
    std::ptrdiff_t readPiece(int& error);
    // Delivers the piece that readPiece() gave; false when no byte could be
    // added.
    bool deliver(std::ptrdiff_t got, int error);
    // Where, among the delivered bytes of the `rawCount` untranslated bytes
    // now in raw_, the position reaches the length; past every delivered
    // byte if it doesn't.
    const unsigned char* locateLength(std::size_t rawCount) const;
    // Delivers the `rawCount` bytes in raw_ with each CR LF turned into LF;
    // returns the end of the delivered bytes, and whether any of them is a
    // byte that stops the text (a 0x1A, a zero byte).
    unsigned char* translate(std::size_t rawCount, bool& sawStop);
    // Ends the data at the first byte that stops the text among the
    // `rawCount` bytes in raw_, which the fetch has just delivered.
    void endAtStopByte(std::size_t rawCount);

    platform::File file_;
    std::size_t fetchSize_;
    std::int64_t length_ = 0;
    // File offset of buffer_[0]; the bytes before it have all been delivered.
    std::int64_t fetchStart_ = 0;
    // File offset just past the raw bytes the current fetch delivers.
    std::int64_t fetchEnd_ = 0;
    unsigned char* next_ = nullptr;
    const unsigned char* delivered_ = nullptr;
    // The put-back bytes pending are those from next_ up to here.
    const unsigned char* putBackEnd_ = nullptr;
    // Once next_ reaches this the position has reached the length.
    const unsigned char* lengthReached_ = nullptr;
    // While next_ stands before this, bytes remain, the length is not
    // reached and no read has failed: the end test's common answer.
    const unsigned char* plainEnd_ = nullptr;
    bool endFlag_ = false;
    bool sourceDone_ = false;    // end of file, a 0x1A or a failed read met
    bool stoppedAtByte_ = false; // a 0x1A or a zero byte ended the data
    bool heldCr_ = false;        // a CR ended the last fetch; its partner is unknown
    int readError_ = 0;
    // A read that failed in a top-up, answered by the next fetch.
    int deferredError_ = 0;
    int openError_ = 0;
    std::int64_t zeroAt_ = -1;
    unsigned char head_[2] = {};
    std::size_t headCount_ = 0;
    // A CR held from the last fetch, then the bytes of this one as read.
    // The kernel copies each fetch here, fastest to a cache-line boundary.
    alignas(64) unsigned char raw_[1 + FETCH_SIZE] = {};
    // Room for the put-back bytes and for the bytes a top-up carries over,
    // then the bytes of this fetch as delivered (a CR held from the last
    // fetch and FETCH_SIZE more at most), then one byte that is never
    // delivered: its end marks a length not reached in this fetch, which no
    // window may reach.
    unsigned char buffer_[PUTBACK_CAPACITY + TOP_UP_MAX + 1 + FETCH_SIZE + 1] = {};
    static constexpr std::size_t FETCHED_AT = PUTBACK_CAPACITY + TOP_UP_MAX;
    unsigned char* fetched() { return buffer_ + FETCHED_AT; }
    const unsigned char* fetched() const { return buffer_ + FETCHED_AT; }
};
