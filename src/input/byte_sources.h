// The two sources the field scanner reads: the bytes the input has already
// delivered, read in place, and the input itself, which fetches more.
#pragma once

#include "input/field_scanner.h"
#include "input/text_input.h"

#include <cstddef>
#include <span>

// Bytes at hand, read in place. Where they end the source cannot tell the
// end of the data from the end of a fetch, so it runs out instead.
class BytesInPlace {
  public:
    static constexpr bool MAY_RUN_OUT = true;

    explicit BytesInPlace(std::span<const unsigned char> bytes)
        : begin_(bytes.data()), next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    int read() { return next_ != end_ ? *next_++ : RAN_OUT; }
    // The byte just read, the last one taken, goes back to the input once
    // the scan is taken, so that the end test sees it exactly as after a
    // read through the input.
    void putBack(int) { putBack_ = true; }
    // Called only after a read that gave a byte.
    const unsigned char* atHandFromLast(std::size_t count) const {
        return static_cast<std::size_t>(end_ - next_) >= count - 1 ? next_ - 1 : nullptr;
    }
    void skip(std::size_t count) { next_ += count; }
    void markTextBegin() { textBegin_ = next_ - 1; }

    // Where the field's first byte after its leading blanks stands.
    const unsigned char* textBegin() const { return textBegin_; }
    // How many bytes the reads took, and whether the last of them was put
    // back.
    std::size_t taken() const { return static_cast<std::size_t>(next_ - begin_); }
    bool lastPutBack() const { return putBack_; }

  private:
    const unsigned char* begin_;
    const unsigned char* next_;
    const unsigned char* end_;
    const unsigned char* textBegin_ = nullptr;
    bool putBack_ = false;
};

// The input, read byte by byte and refilled as it runs dry; it never runs
// out before the data ends.
class RefillingInput {
  public:
    static constexpr bool MAY_RUN_OUT = false;

    explicit RefillingInput(TextInput& input) : input_(input) {}

    int read() { return input_.readByte(); }
    void putBack(int byte) { input_.putBack(byte); }
    // The byte just read may have come from a fetch or a put-back, so only
    // the bytes after it are known to be in place; they go byte by byte.
    const unsigned char* atHandFromLast(std::size_t) const { return nullptr; }
    void skip(std::size_t count) { input_.advance(count); }
    void markTextBegin() {}

  private:
    TextInput& input_;
};
