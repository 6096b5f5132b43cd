// The input file delivered one byte at a time as Windows text: CR LF reaches
// the reader as LF, the first 0x1A ends the data. One byte of look-behind
// room per field is all the reader needs; a few more are kept.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int INPUT_END = -1;
inline constexpr std::size_t FETCH_SIZE = 8192;
inline constexpr std::size_t PUTBACK_CAPACITY = 4;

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
    // read has failed for good.
    bool atEnd() {
        // Bytes remain before the length is reached: the common case.
        if (next_ != delivered_ && next_ < lengthReached_ && readError_ == 0) return false;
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
        if (!isOpen()) return false;
        if (next_ >= putBackEnd_) putBackEnd_ = next_; // none pending
        if (putBackEnd_ - next_ == static_cast<std::ptrdiff_t>(PUTBACK_CAPACITY)) return false;
        *--next_ = static_cast<unsigned char>(byte);
        return true;
    }

    // The bytes that reads would deliver next and that are at hand already.
    // A scanner may look at them and take some with skip(), as reads would.
    std::span<const unsigned char> buffered() const { return {next_, delivered_}; }
    void skip(std::size_t count) { next_ += count; }

    // A scanner's own copy of the read cursor, for a run of reads that keeps
    // it in registers. Reads through it are reads of the input; no other use
    // of the input may happen while it lives.
    class Cursor {
      public:
        explicit Cursor(TextInput& input)
            : input_(input), next_(input.next_), delivered_(input.delivered_) {}
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        ~Cursor() { input_.next_ = next_; }

        int readByte() {
            if (next_ != delivered_) return *next_++;
            input_.next_ = next_;
            const int byte = input_.readSlow();
            next_ = input_.next_;
            delivered_ = input_.delivered_;
            return byte;
        }
        // The next `count` bytes as reads would deliver them, when all of
        // them are at hand already; nullptr otherwise.
        const unsigned char* ahead(std::size_t count) const {
            return static_cast<std::size_t>(delivered_ - next_) >= count ? next_ : nullptr;
        }
        // Takes bytes that ahead() has shown, as reads would.
        void skip(std::size_t count) { next_ += count; }

        bool putBack(int byte) {
            input_.next_ = next_;
            const bool stored = input_.putBack(byte);
            next_ = input_.next_;
            return stored;
        }

      private:
        TextInput& input_;
        unsigned char* next_;
        const unsigned char* delivered_;
    };

    // The error number of a read that failed for a reason other than the
    // end of the file, or 0.
    int readError() const { return readError_; }

  private:
    // Every member but lengthReached_ as it stands before the first fetch of
    // a file of `length` bytes, with the cursor at `position`.
    void reset(std::int64_t length, unsigned char* position);
    int readSlow();
    bool atEndSlow();
    // Fetches and translates the next piece of the file; false when no
    // byte could be added.
    bool fetch();
    // Where, among the `rawCount` untranslated bytes now at buffer_, the
    // position reaches the length; past every delivered byte if it doesn't.
    const unsigned char* locateLength(std::size_t rawCount) const;
    // Turns each CR LF among the first `rawCount` bytes into LF in place;
    // returns the end of the delivered bytes.
    unsigned char* translate(std::size_t rawCount);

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
    bool endFlag_ = false;
    bool sourceDone_ = false; // end of file, a 0x1A or a failed read met
    bool stoppedAtCtrlZ_ = false;
    bool heldCr_ = false; // a CR ended the last fetch; its partner is unknown
    int readError_ = 0;
    int openError_ = 0;
    // Room for the put-back bytes, then a CR held from the last fetch and
    // the bytes of this one.
    unsigned char buffer_[PUTBACK_CAPACITY + 1 + FETCH_SIZE] = {};
    unsigned char* fetched() { return buffer_ + PUTBACK_CAPACITY; }
    const unsigned char* fetched() const { return buffer_ + PUTBACK_CAPACITY; }
};
