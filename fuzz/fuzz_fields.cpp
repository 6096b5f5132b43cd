// The text input and the field splitting over arbitrary bytes, compared with
// a plain model of both: the bytes delivered, the end test after every byte
// and every field, the fields themselves, the bytes held back, and where
// the lines they stand on stop being regular; and the fields found in the
// masks of a classification, compared with the scans over the same bytes.
#include "field_by_field.h"
#include "fields_in_masks_check.h"
#include "fuzz_support.h"

#include "input/field_layout.h"
#include "input/text_input.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Windows text: CR LF becomes LF, the first 0x1A ends the data, and so does
// a zero byte before it, which no text holds.
std::vector<unsigned char> deliveredBytes(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < size && data[i] != 0x1A && data[i] != 0; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        bytes.push_back(data[i]);
    }
    return bytes;
}

// The field splitting rules written out step by step over the delivered
// bytes, with a put-back store of exactly one byte, and the lines the fields
// stand on: every line holds as many fields as line 1, 1 or a multiple of
// 3, or the first line that does not is where the lines stop being regular.
class ModelFields {
  public:
    explicit ModelFields(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    bool atEnd() const { return !hasPending_ && next_ == bytes_.size(); }
    bool hasPending() const { return hasPending_; }

    FieldText nextField() {
        const bool nothing = atEnd();
        const FieldText field = splitField();
        if (nothing) return field;
        ++fieldsOnLine_;
        if (endedLine_) endLine();
        return field;
    }

    // Where the lines stop being regular, the last one counted too.
    std::optional<FieldLayout::Irregularity> irregularity() const {
        if (irregular_ || fieldsOnLine_ == 0) return irregular_;
        return judged(line_, fieldsOnLine_);
    }

  private:
    std::optional<FieldLayout::Irregularity> judged(std::uint32_t line,
                                                    std::uint32_t fields) const {
        if (line == 1) {
            if (fields == 1 || fields % 3 == 0) return std::nullopt;
            return FieldLayout::Irregularity{1, fields, 0};
        }
        if (fields == firstLine_) return std::nullopt;
        return FieldLayout::Irregularity{line, fields, firstLine_};
    }

    void endLine() {
        if (!irregular_) irregular_ = judged(line_, fieldsOnLine_);
        if (line_ == 1) firstLine_ = fieldsOnLine_;
        ++line_;
        fieldsOnLine_ = 0;
    }

    FieldText splitField() {
        endedLine_ = false;
        FieldText field;
        int byte = read();
        while (isBlank(byte))
            byte = read();
        if (byte == INPUT_END) return field;

        bool quoted = false;
        bool ampersand = false;
        for (;;) {
            if (byte == '\n' || byte == '\r') break;
            if (!quoted && (isBlank(byte) || byte == ',')) break;
            if (byte == '"' && quoted) {
                quoted = false;
            } else if (byte == '"' && field.length == 0) {
                quoted = true;
            } else if (byte == '&') {
                ampersand = true;
                store(field, byte);
            } else if (byte == '.' || byte == 'E' || byte == 'e') {
                field.isFloating = field.isFloating || !ampersand;
                store(field, byte);
            } else if ((byte == 'D' || byte == 'd') && !ampersand) {
                field.isFloating = true;
                store(field, byte == 'D' ? 'E' : 'e', byte);
            } else {
                store(field, byte);
            }
            byte = read();
            if (byte == INPUT_END || field.length == FIELD_MAX) break;
        }

        while (isBlank(byte))
            byte = read();
        endedLine_ = byte == '\n' || byte == '\r';
        if (byte == INPUT_END || byte == ',' || byte == '\n') return field;
        if (byte == '\r') {
            byte = read();
            if (byte == INPUT_END || byte == '\n') return field;
        }
        FUZZ_CHECK(!hasPending_);
        pending_ = byte;
        hasPending_ = true;
        return field;
    }

    static bool isBlank(int byte) { return byte == ' ' || byte == '\t'; }

    // The byte kept, and the byte as it stands, shown.
    static void store(FieldText& field, int byte, int asItStands) {
        field.shown[field.length] = static_cast<char>(asItStands);
        field.text[field.length++] = static_cast<char>(byte);
    }
    static void store(FieldText& field, int byte) { store(field, byte, byte); }

    int read() {
        if (hasPending_) {
            hasPending_ = false;
            return pending_;
        }
        return next_ < bytes_.size() ? bytes_[next_++] : INPUT_END;
    }

    const std::vector<unsigned char>& bytes_;
    std::size_t next_ = 0;
    int pending_ = 0;
    bool hasPending_ = false;
    bool endedLine_ = false;
    std::uint32_t line_ = 1;
    std::uint32_t fieldsOnLine_ = 0;
    std::uint32_t firstLine_ = 0;
    std::optional<FieldLayout::Irregularity> irregular_;
};

// How many bytes the input holds back, found by filling its put-back store
// with markers and reading them out again; leaves the input as it was.
std::size_t heldBack(TextInput& input) {
    std::size_t room = 0;
    while (room <= PUTBACK_CAPACITY && input.putBack(static_cast<int>(0xA0 + room)))
        ++room;
    FUZZ_CHECK(room <= PUTBACK_CAPACITY);
    for (std::size_t i = room; i-- > 0;)
        FUZZ_CHECK(input.readByte() == static_cast<int>(0xA0 + i));
    return PUTBACK_CAPACITY - room;
}

void checkBytes(const std::string& path, std::size_t fetchSize,
                const std::vector<unsigned char>& expected) {
    TextInput input(fetchSize);
    FUZZ_CHECK(input.open(path));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(!input.atEnd());
        const int byte = input.readByte();
        FUZZ_CHECK(byte == expected[i]);
        if (i % 5 == 2) {
            FUZZ_CHECK(input.putBack(byte));
            FUZZ_CHECK(!input.atEnd());
            FUZZ_CHECK(input.readByte() == byte);
        }
    }
    // The test turns true with the last byte, before any read finds the end.
    FUZZ_CHECK(input.atEnd());
    FUZZ_CHECK(input.readByte() == INPUT_END);
    FUZZ_CHECK(input.readByte() == INPUT_END);
    FUZZ_CHECK(input.atEnd());
    for (std::size_t i = 0; i < PUTBACK_CAPACITY; ++i)
        FUZZ_CHECK(input.putBack(static_cast<int>(i)));
    FUZZ_CHECK(!input.putBack(0xFF));
    for (std::size_t i = PUTBACK_CAPACITY; i-- > 0;) {
        FUZZ_CHECK(!input.atEnd());
        FUZZ_CHECK(input.readByte() == static_cast<int>(i));
    }
    FUZZ_CHECK(input.atEnd());
    FUZZ_CHECK(input.readError() == 0);
    FUZZ_CHECK(input.close());
    FUZZ_CHECK(input.atEnd());
    FUZZ_CHECK(input.readByte() == INPUT_END);
    FUZZ_CHECK(!input.close());
}

void checkFields(const std::string& path, std::size_t fetchSize,
                 const std::vector<unsigned char>& delivered) {
    TextInput input(fetchSize);
    FUZZ_CHECK(input.open(path));
    ModelFields model(delivered);
    FieldByField reader(input);
    // Every field consumes at least one byte while data is left.
    std::size_t fieldsLeft = delivered.size() + 1;
    for (std::size_t count = 0;; ++count) {
        FUZZ_CHECK(input.atEnd() == model.atEnd());
        if (model.atEnd()) break;
        FUZZ_CHECK(fieldsLeft-- != 0);
        const FieldText& field = reader.next();
        const FieldText expected = model.nextField();
        FUZZ_CHECK(field.length <= FIELD_MAX);
        FUZZ_CHECK(field.length == expected.length);
        // The text and its terminating zero byte.
        FUZZ_CHECK(std::memcmp(field.text, expected.text, field.length + 1) == 0);
        FUZZ_CHECK(std::memcmp(field.shown, expected.shown, field.length) == 0);
        FUZZ_CHECK(field.isFloating == expected.isFloating);
        FUZZ_CHECK(heldBack(input) == (model.hasPending() ? 1U : 0U));
    }
    FUZZ_CHECK(reader.layout().irregularity() == model.irregularity());
    FUZZ_CHECK(!reader.layout().unfinished());
    // Past the end every field is empty and reads nothing.
    for (int i = 0; i < 3; ++i) {
        const FieldText& field = reader.next();
        FUZZ_CHECK(field.length == 0 && field.text[0] == '\0' && !field.isFloating);
        FUZZ_CHECK(input.atEnd());
    }
    FUZZ_CHECK(reader.layout().unfinished());
    FUZZ_CHECK(input.close());
    // A reader made over an input that is not open yields empty fields.
    FieldByField closed(input);
    FUZZ_CHECK(closed.next().length == 0);
}

// From every place of the delivered bytes on, the fields found in the masks
// of each size are those the scans read. Short data is followed by copies of itself, so
// that every place has the bytes a check reads.
void checkFieldsInMasks(const std::vector<unsigned char>& delivered) {
    using fields_in_masks_check::CHECKED_SIZE;
    if (delivered.empty()) return;
    std::vector<unsigned char> bytes = delivered;
    while (bytes.size() < delivered.size() + CHECKED_SIZE)
        bytes.insert(bytes.end(), delivered.begin(), delivered.end());
    for (std::size_t at = 0; at < delivered.size(); ++at) {
        FUZZ_CHECK(fields_in_masks_check::check(bytes.data() + at).mismatch.empty());
#if SAMPLECONV_WIDE_MASKS
        FUZZ_CHECK(
            fields_in_masks_check::check<WideByteClassMasks>(bytes.data() + at).mismatch.empty());
#endif
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::scratchFile().write(data, size);
    const std::vector<unsigned char> delivered = deliveredBytes(data, size);
    checkFieldsInMasks(delivered);
    // Small fetches put CR LF pairs and 0x1A on every boundary.
    const std::array<std::size_t, 6> fetchSizes = {1, 2, 3, 5, 13, FETCH_SIZE};
    for (std::size_t fetchSize : fetchSizes) {
        checkBytes(path, fetchSize, delivered);
        checkFields(path, fetchSize, delivered);
    }
    return 0;
}
