#include "input/text_input.h"
#include "scratch_dir.h"

#if SAMPLECONV_READ_FAULTS
#include "failing_reads.h"
#endif

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace std::string_literals;

// What a reader sees: the bytes up to INPUT_END, and the end test asked
// before the first read and after every byte.
struct Trace {
    std::string bytes;
    std::vector<bool> endAfter; // [0] before any read, [i] after i bytes
    // Compares the end answers as well as the bytes, so two fetch sizes agree only if both match.
    bool operator==(const Trace&) const = default;
};

// Reads the file to INPUT_END and asks for the end twice after each byte, since asking must not
// move the input. It then reads once more to see that the end lasts, and expects no read error,
// because an end at 0x1A or a zero byte is a normal one.
Trace traceFile(const std::string& name, std::size_t fetchSize) {
    TextInput input(fetchSize);
    EXPECT_TRUE(input.open(name));
    Trace trace;
    trace.endAfter.push_back(input.atEnd());
    for (int byte = input.readByte(); byte != INPUT_END; byte = input.readByte()) {
        trace.bytes.push_back(static_cast<char>(byte));
        trace.endAfter.push_back(input.atEnd());
        EXPECT_EQ(input.atEnd(), trace.endAfter.back()) << "asking again changes the answer";
    }
    EXPECT_TRUE(input.atEnd()) << "after INPUT_END";
    EXPECT_EQ(input.readByte(), INPUT_END) << "a read after INPUT_END";
    EXPECT_TRUE(input.atEnd());
    EXPECT_EQ(input.readError(), 0);
    return trace;
}

// Delivers the same bytes as traceFile but never calls atEnd, so comparing the two shows whether
// the end test disturbs the reading.
std::string readWithoutEndTests(const std::string& name, std::size_t fetchSize) {
    TextInput input(fetchSize);
    EXPECT_TRUE(input.open(name));
    std::string bytes;
    for (int byte = input.readByte(); byte != INPUT_END; byte = input.readByte())
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// The end test is false until every delivered byte has been read, and true
// from then on.
std::vector<bool> endsAfterLastByte(std::size_t delivered) {
    // One entry more than the bytes, for the answer before the first read: "123\n" gives four
    // times false and then true, and an empty text gives a single true.
    std::vector<bool> ends(delivered + 1, false);
    ends.back() = true;
    return ends;
}

struct TextCase {
    const char* label;
    std::string file;
    std::string delivered;
};

// These two strings must stay above textCases: objects at namespace scope are initialised in the
// order they are defined, and the table joins them to other text while it is built.
const std::string fetchLess1(FETCH_SIZE - 1, 't');
const std::string fetch(FETCH_SIZE, 't');

// The s suffix keeps zero bytes inside a text, which a plain literal would lose on conversion to
// std::string. Some literals are split after a hex escape because the escape would otherwise take
// in the digits that follow, as in "\x1A" before "456".
const TextCase textCases[] = {
    {"empty file", ""s, ""s},
    {"CR LF at the end", "123\r\n"s, "123\n"s},
    {"no line end", "123"s, "123"s},
    {"LF alone", "123\n"s, "123\n"s},
    {"CR as the last byte", "123\r"s, "123\r"s},
    {"an empty line at the end", "123\r\n\r\n"s, "123\n\n"s},
    {"CR before CR LF", "123\r\r\n"s, "123\r\n"s},
    {"CR inside the data", "1\r2"s, "1\r2"s},
    {"LF CR is no pair", "1\n\r2\n\r"s, "1\n\r2\n\r"s},
    {"CRs and LFs mixed", "\r\r\r\n\n\r\n\r"s, "\r\r\n\n\n\r"s},
    {"0x1A after the data", "123\r\n\x1A"s, "123\n"s},
    {"bytes after 0x1A",
     "123\r\n\x1A"
     "456\r\n"s,
     "123\n"s},
    {"0x1A alone", "\x1A"s, ""s},
    {"CR before 0x1A stays CR", "123\r\x1A\n"s, "123\r"s},
    {"only the first 0x1A counts",
     "1\x1A\x1A"
     "2"s,
     "1"s},
    {"CR LF across the first fetch", fetchLess1 + "\r\n", fetchLess1 + "\n"},
    {"CR LF right after the first fetch", fetch + "\r\n", fetch + "\n"},
    {"0x1A opens the second fetch", fetch + "\x1A" + "tail", fetch},
    {"byte-order mark is data",
     "\xEF\xBB\xBF"
     "123\r\n"s,
     "\xEF\xBB\xBF"
     "123\n"s},
    {"0xFF and other control bytes are data",
     "1\xFF\x01\x0B"
     "2"s,
     "1\xFF\x01\x0B"
     "2"s},
    {"a zero byte ends the data",
     "1\r\n2\0"
     "3\r\n"s,
     "1\n2"s},
    {"a zero byte after 0x1A is no data", "1\x1A\0"s, "1"s},
};

class TextInputFetchSize : public testing::TestWithParam<std::size_t> {};

TEST_P(TextInputFetchSize, DeliversWindowsTextAndEndsAfterTheLastByte) {
    ScratchDir dir;
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.label);
        const std::string name = dir.write("take.txt", c.file);
        const Trace trace = traceFile(name, GetParam());
        EXPECT_EQ(trace.bytes, c.delivered);
        // The end must show right after the last delivered byte, even where the file goes on: in
        // "123\r\n\x1A" it is true after the LF, with the 0x1A still unread.
        EXPECT_EQ(trace.endAfter, endsAfterLastByte(c.delivered.size()));
        EXPECT_EQ(readWithoutEndTests(name, GetParam()), c.delivered)
            << "the end test must not change what is delivered";
    }
}

// A pair starting at every offset meets every fetch boundary of every size.
TEST_P(TextInputFetchSize, CrLfSplitAtAnyOffsetIsOneLf) {
    ScratchDir dir;
    for (std::size_t lead = 0; lead <= 17; ++lead) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        const std::string text(lead, 'x');
        // The first pair starts at offset lead and the second at lead + 3, behind a CR that stays.
        // The last CR has nothing after it and stays too, so the input must not wait for an LF
        // that never comes.
        const std::string name = dir.write("take.txt", text + "\r\n\r\r\n" + text + "\r");
        const std::string expected = text + "\n\r\n" + text + "\r";
        const Trace trace = traceFile(name, GetParam());
        EXPECT_EQ(trace.bytes, expected);
        EXPECT_EQ(trace.endAfter, endsAfterLastByte(expected.size()));
    }
}

TEST_P(TextInputFetchSize, ZeroOneAAtAnyOffsetEndsTheDataAtOnce) {
    ScratchDir dir;
    for (std::size_t lead = 0; lead <= 17; ++lead) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        const std::string text(lead, 'x');
        const std::string name = dir.write("take.txt", text + "\r\n\x1A" + text + "\r\n");
        const Trace trace = traceFile(name, GetParam());
        EXPECT_EQ(trace.bytes, text + "\n");
        // The lead letters and one LF are delivered; the text and the pair behind the 0x1A must
        // neither appear nor hold off the end.
        EXPECT_EQ(trace.endAfter, endsAfterLastByte(lead + 1));
    }
}

// Where the data holds a zero byte before its end, its file offset is kept:
// counted in the bytes of the file, CR LF pairs as two, wherever the fetch
// boundaries fall. A zero byte after the 0x1A that ends the data is none.
TEST(TextInput, KeepsTheFileOffsetOfTheFirstZeroByte) {
    struct ZeroCase {
        const char* label;
        std::string file;
        std::int64_t offset; // -1: none
        bool utf16 = false;
    };
    const std::string longText = std::string(8190, 'x') + "\r\n";
    const ZeroCase cases[] = {
        {"no zero byte", "1 2 3\r\n", -1},
        {"a zero byte first", "\0"s, 0},
        {"after CR LF pairs", "1\r\n\r\n2\0\0"s, 6},
        {"after a CR LF across the first fetch", longText + "\0"s, 8192},
        {"after a 0x1A", "1\x1A\0"s, -1},
        {"before a 0x1A", "1\0\x1A"s, 1},
        {"in UTF-16 with its byte-order mark",
         "\xFF\xFE"
         "0\0 \0"s,
         3, true},
        {"in big-endian UTF-16",
         "\xFE\xFF\0"
         "0"s,
         2, true},
        {"after a UTF-8 byte-order mark", "\xEF\xBB\xBF\0"s, 3},
    };
    ScratchDir dir;
    for (const ZeroCase& c : cases) {
        const std::string name = dir.write("take.txt", c.file);
        for (std::size_t fetchSize = 1; fetchSize <= FETCH_SIZE;
             fetchSize = fetchSize < 17 ? fetchSize + 1 : FETCH_SIZE) {
            SCOPED_TRACE(std::string(c.label) + ", fetch size " + std::to_string(fetchSize));
            for (const bool topUps : {false, true}) {
                TextInput input(fetchSize);
                ASSERT_TRUE(input.open(name));
                do {
                    if (topUps) input.topUp(TOP_UP_MAX);
                } while (input.readByte() != INPUT_END);
                EXPECT_TRUE(input.atEnd());
                EXPECT_EQ(input.readError(), 0);
                EXPECT_EQ(input.zeroByteOffset(), c.offset);
                EXPECT_EQ(input.beginsAsUtf16(), c.utf16);
            }
            if (fetchSize == FETCH_SIZE) break;
        }
    }
}

// The generated names may hold only letters and digits, hence "fetch" and the number with nothing
// between.
INSTANTIATE_TEST_SUITE_P(Sizes, TextInputFetchSize, testing::Values(1, 2, 3, 7, FETCH_SIZE),
                         [](const auto& info) { return "fetch" + std::to_string(info.param); });

// Several fetches' worth of CR, LF and text in an irregular pattern.
std::string irregularCrLfText(std::minstd_rand& random) {
    std::string file;
    const char pieces[] = {'a', '\r', '\n', '5'};
    while (file.size() < 3 * FETCH_SIZE + 5)
        file.push_back(pieces[random() % 4]);
    return file;
}

TEST(TextInput, FetchBoundariesNeverChangeTheResult) {
    std::minstd_rand random(7);
    const std::string file = irregularCrLfText(random);
    std::string expected;
    for (std::size_t i = 0; i < file.size(); ++i)
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
            expected.push_back(file[i]);

    ScratchDir dir;
    const std::string name = dir.write("take.txt", file);
    const Trace reference = traceFile(name, FETCH_SIZE);
    EXPECT_EQ(reference.bytes, expected);
    EXPECT_EQ(reference.endAfter, endsAfterLastByte(expected.size()));
    for (std::size_t fetchSize : {1, 2, 3, 7, 100, 4099}) {
        SCOPED_TRACE("fetch " + std::to_string(fetchSize));
        EXPECT_EQ(traceFile(name, fetchSize), reference);
    }
}

// Topping the bytes at hand up before any read, by any amount (more than a
// top-up keeps too), and giving bytes back on the way, delivers the same
// bytes and the same ends as plain reads; with full fetches, the bytes at
// hand then reach as far as asked where the data goes on.
TEST(TextInput, TopUpsDeliverWhatReadsDeliver) {
    std::minstd_rand random(11);
    const std::string randomFile = irregularCrLfText(random);
    std::vector<TextCase> cases(std::begin(textCases), std::end(textCases));
    cases.push_back({"CR, LF and text over several fetches", randomFile, ""});
    cases.push_back({"a CR held at the end of a fetch",
                     std::string(FETCH_SIZE - 1, 'a') + "\r\n" + std::string(FETCH_SIZE, 'b'), ""});

    ScratchDir dir;
    for (const TextCase& c : cases) {
        const std::string name = dir.write("take.txt", c.file);
        for (std::size_t fetchSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{300}, FETCH_SIZE}) {
            SCOPED_TRACE(std::string(c.label) + ", fetch " + std::to_string(fetchSize));
            const Trace plain = traceFile(name, fetchSize);
            TextInput input(fetchSize);
            ASSERT_TRUE(input.open(name));
            Trace topped;
            topped.endAfter.push_back(input.atEnd());
            for (;;) {
                // Now and then more than a top-up keeps: as many as fit.
                const std::size_t wanted =
                    random() % 8 == 0 ? 4 * FETCH_SIZE : 1 + random() % TOP_UP_MAX;
                input.topUp(wanted);
                const std::size_t left = plain.bytes.size() - topped.bytes.size();
                if (fetchSize == FETCH_SIZE && wanted <= TOP_UP_MAX) {
                    EXPECT_GE(input.window().size(), std::min(wanted, left));
                }
                const int byte = input.readByte();
                if (byte == INPUT_END) break;
                if (random() % 5 == 0) {
                    // Given back with the room filled, topped up behind,
                    // the room still full, read again.
                    ASSERT_TRUE(input.putBack(byte));
                    for (std::size_t i = 1; i < PUTBACK_CAPACITY; ++i)
                        ASSERT_TRUE(input.putBack('x'));
                    input.topUp(1 + random() % TOP_UP_MAX);
                    EXPECT_FALSE(input.putBack('y'));
                    for (std::size_t i = 1; i < PUTBACK_CAPACITY; ++i)
                        ASSERT_EQ(input.readByte(), 'x');
                    ASSERT_EQ(input.readByte(), byte);
                }
                topped.bytes.push_back(static_cast<char>(byte));
                topped.endAfter.push_back(input.atEnd());
            }
            EXPECT_EQ(input.readError(), 0);
            EXPECT_TRUE(topped == plain);
        }
    }
}

#if SAMPLECONV_READ_FAULTS
// A read that fails part of the way through the file ends the data there:
// the bytes before it are delivered as a file of only those bytes delivers
// them, ends included, and then the error answers, whether the read that
// failed was a fetch or a top-up that found bytes still at hand.
TEST(TextInput, AFailedReadEndsTheDataAfterTheBytesBeforeIt) {
    std::minstd_rand random(13);
    const std::string file = irregularCrLfText(random);
    ScratchDir dir;
    const std::string name = dir.write("take.txt", file);
    for (const std::size_t goodBytes :
         {std::size_t{0}, std::size_t{1}, std::size_t{300}, FETCH_SIZE - 1, FETCH_SIZE,
          FETCH_SIZE + 1, 2 * FETCH_SIZE + 100, file.size() - 1}) {
        const std::string cutName = dir.write("cut.txt", file.substr(0, goodBytes));
        for (const std::size_t fetchSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{300}, FETCH_SIZE}) {
            SCOPED_TRACE("failing after " + std::to_string(goodBytes) + " bytes, fetch " +
                         std::to_string(fetchSize));
            const Trace cut = traceFile(cutName, fetchSize);
            for (const bool topUps : {false, true}) {
                const FailingReads failing(name, goodBytes, EIO);
                TextInput input(fetchSize);
                ASSERT_TRUE(input.open(name));
                Trace trace;
                trace.endAfter.push_back(input.atEnd());
                for (;;) {
                    if (topUps) input.topUp(TOP_UP_MAX);
                    const int byte = input.readByte();
                    if (byte == INPUT_END) break;
                    trace.bytes.push_back(static_cast<char>(byte));
                    trace.endAfter.push_back(input.atEnd());
                }
                EXPECT_TRUE(trace == cut) << (topUps ? "with top-ups" : "plain reads");
                EXPECT_EQ(input.readError(), EIO);
                EXPECT_TRUE(input.atEnd());
                EXPECT_GT(failing.failedReads(), 0);
            }
        }
    }
}
#endif

// A CR that ends a fetch is held for the next, which then delivers one
// byte more than a fetch reads when it holds no CR LF pair: the window is
// then as long as it can be, and the data goes on past it.
TEST(TextInput, AFullWindowAfterAHeldCrIsNotTheEnd) {
    // The first fetch ends exactly on the CR, and the comma after it makes that CR data. The
    // letters at the end would be lost if the full window were taken for the end of the file.
    const std::string file = std::string(FETCH_SIZE - 1, 'a') + "\r" +
                             std::string(FETCH_SIZE, ',') + std::string(100, 'b');
    ScratchDir dir;
    const Trace trace = traceFile(dir.write("take.txt", file), FETCH_SIZE);
    EXPECT_EQ(trace.bytes, file);
    EXPECT_EQ(trace.endAfter, endsAfterLastByte(file.size()));
}

// Lines of every length from 0 to 70 bytes, one after the other, put their
// line ends at every place of a block and of a pair of blocks, alone or
// with others beside them; a stray CR now and then stays.
TEST(TextInput, EveryLineLengthLosesJustTheCrOfEachPair) {
    std::string file;
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        // One round adds 2485 bytes of text and 142 of line ends, 2627 in all. That is 3 more than
        // a multiple of 64, so each round meets the blocks at a shifted place.
        for (std::size_t length = 0; length <= 70; ++length) {
            std::string line(length, static_cast<char>('0' + length % 10));
            // The shortest line chosen has 3 bytes and gets its CR at index 1, so a digit always
            // follows the stray CR and it never forms a pair or touches the line's own.
            if (length % 7 == 3) line[length / 2] = '\r';
            file += line + "\r\n";
            expected += line + "\n";
        }
    }
    ScratchDir dir;
    const std::string name = dir.write("take.txt", file);
    EXPECT_EQ(traceFile(name, FETCH_SIZE).bytes, expected);
}

// The end test measures the position against the length taken at opening,
// not against what the file holds later.
TEST(TextInput, TheLengthIsTakenOnceAtOpening) {
    ScratchDir dir;
    for (std::size_t fetchSize : {std::size_t{1}, std::size_t{3}, FETCH_SIZE}) {
        SCOPED_TRACE("fetch " + std::to_string(fetchSize));
        const std::string name = dir.write("take.txt", "1\r\n");
        TextInput grown(fetchSize);
        ASSERT_TRUE(grown.open(name));
        // The rewriting has to come between the opening and the first read, so that the length is
        // 3 while the data read holds five bytes.
        dir.write("take.txt", "1\r\n23");
        EXPECT_EQ(grown.readByte(), '1');
        EXPECT_FALSE(grown.atEnd());
        EXPECT_EQ(grown.readByte(), '\n');
        EXPECT_TRUE(grown.atEnd()) << "the length was 3";
        EXPECT_EQ(grown.readByte(), '2') << "reading on still delivers the data";
        EXPECT_TRUE(grown.atEnd());

        TextInput shrunk(fetchSize);
        ASSERT_TRUE(shrunk.open(name));
        dir.write("take.txt", "1\r\n");
        EXPECT_EQ(shrunk.readByte(), '1');
        EXPECT_EQ(shrunk.readByte(), '\n');
        // The position is 3 and the length taken was 5, so only the read that finds nothing more
        // can establish the end.
        EXPECT_FALSE(shrunk.atEnd()) << "two of the five bytes are missing";
        EXPECT_EQ(shrunk.readByte(), INPUT_END);
        EXPECT_TRUE(shrunk.atEnd());
    }
}

// A byte given back after a scan in place is read again, and past the
// length it counts as data still to come, as a put-back byte does.
TEST(TextInput, AByteGivenBackIsReadAgainAndPastTheLengthCountsAsData) {
    ScratchDir dir;
    const std::string name = dir.write("take.txt", "1\r\n");
    TextInput input;
    ASSERT_TRUE(input.open(name));
    dir.write("take.txt", "1\r\n23");
    // Nothing is in the window until a read has fetched, so a scan in place has to begin with
    // readByte and give that byte back.
    ASSERT_EQ(input.window().size(), 0u);
    EXPECT_EQ(input.readByte(), '1');
    input.putBackTaken();
    EXPECT_FALSE(input.atEnd());
    ASSERT_GE(input.window().size(), 3u);
    // The window holds delivered bytes, with the pair already one LF. Passing '1' and the LF
    // therefore moves the position by three bytes of the file, up to the length.
    input.advance(2);
    EXPECT_TRUE(input.atEnd()) << "the length was 3";
    input.advance(1);
    input.putBackTaken();
    EXPECT_FALSE(input.atEnd()) << "the '2' is pending again";
    // It takes a place in the put-back room, as a put-back byte does.
    for (std::size_t i = 1; i < PUTBACK_CAPACITY; ++i)
        EXPECT_TRUE(input.putBack('x'));
    EXPECT_FALSE(input.putBack('x'));
    for (std::size_t i = 1; i < PUTBACK_CAPACITY; ++i)
        EXPECT_EQ(input.readByte(), 'x');
    EXPECT_EQ(input.readByte(), '2');
    EXPECT_TRUE(input.atEnd());
}

TEST(TextInput, PutBackBytesComeFirstLastInFirstOut) {
    ScratchDir dir;
    TextInput input;
    ASSERT_TRUE(input.open(dir.write("take.txt", "12")));
    EXPECT_EQ(input.readByte(), '1');
    EXPECT_TRUE(input.putBack('A'));
    EXPECT_TRUE(input.putBack('B'));
    EXPECT_EQ(input.readByte(), 'B');
    EXPECT_EQ(input.readByte(), 'A');
    EXPECT_EQ(input.readByte(), '2') << "the data continues where it stood";

    // The values 0 and 255 must come back as they are: a signed char would turn 255 negative, and
    // a zero put back does not end the data as one in the file does.
    for (int byte : {0, 255, int{'c'}, int{'d'}})
        EXPECT_TRUE(input.putBack(byte));
    EXPECT_FALSE(input.putBack('e')) << "a fifth byte is refused";
    for (int byte : {int{'d'}, int{'c'}, 255, 0})
        EXPECT_EQ(input.readByte(), byte);
    EXPECT_EQ(input.readByte(), INPUT_END);
}

TEST(TextInput, APendingPutBackHoldsOffTheEnd) {
    ScratchDir dir;
    // The end can hold because the position has reached the length or because a read has already
    // returned INPUT_END. A pending byte must outweigh both, and once it is read the end must
    // return.
    for (const bool pastEnd : {false, true}) {
        SCOPED_TRACE(pastEnd ? "end flag set" : "position at the length");
        TextInput input;
        ASSERT_TRUE(input.open(dir.write("take.txt", "7")));
        EXPECT_EQ(input.readByte(), '7');
        if (pastEnd) {
            EXPECT_EQ(input.readByte(), INPUT_END);
        }
        ASSERT_TRUE(input.atEnd());
        EXPECT_TRUE(input.putBack('7'));
        EXPECT_FALSE(input.atEnd());
        EXPECT_EQ(input.readByte(), '7');
        EXPECT_TRUE(input.atEnd()) << "putting back left the position alone";
        EXPECT_EQ(input.readByte(), INPUT_END);
    }
}

TEST(TextInput, PutBackBeforeTheFirstReadIsDeliveredFirst) {
    ScratchDir dir;
    TextInput input;
    ASSERT_TRUE(input.open(dir.write("take.txt", "\r\n")));
    EXPECT_TRUE(input.putBack(' '));
    EXPECT_EQ(input.readByte(), ' ');
    EXPECT_FALSE(input.atEnd());
    // The pair is still joined into one LF when the first fetch comes after a put-back byte.
    EXPECT_EQ(input.readByte(), '\n');
    EXPECT_TRUE(input.atEnd());
}

// What holds for an input without a file, whether new, refused or closed. The end test is true, so
// a loop that runs until the end stops at once, and closing reports false because there is nothing
// to close.
void expectClosed(TextInput& input) {
    EXPECT_FALSE(input.isOpen());
    EXPECT_TRUE(input.atEnd());
    EXPECT_EQ(input.readByte(), INPUT_END);
    EXPECT_FALSE(input.putBack('x'));
    EXPECT_EQ(input.readByte(), INPUT_END) << "a refused put-back stores nothing";
    EXPECT_FALSE(input.close());
}

TEST(TextInput, ANewInputIsClosed) {
    TextInput input;
    expectClosed(input);
}

TEST(TextInput, RefusedNamesLeaveItClosedAndSayWhy) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    struct Refused {
        std::string name;
        int error;
    };
    std::vector<Refused> names = {
        {"", ENOENT},
        {(dir.path() / "missing.txt").string(), ENOENT},
        {(dir.path() / "missing" / "take.txt").string(), ENOENT},
        {(dir.path() / "folder").string(), platform::NOT_A_REGULAR_FILE},
    };
#ifndef _WIN32
    // Opening a FIFO without a writer would block if it were tried.
    const std::string fifo = (dir.path() / "pipe.txt").string();
    // Mode 0600 lets the owner read the FIFO, so the refusal must come from the kind of file and
    // not from its permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    names.push_back({fifo, platform::NOT_A_REGULAR_FILE});
#endif
    for (const Refused& refused : names) {
        SCOPED_TRACE(refused.name);
        TextInput input;
        EXPECT_FALSE(input.open(refused.name));
        EXPECT_EQ(input.openError(), refused.error);
        expectClosed(input);
    }
}

TEST(TextInput, OpeningTwiceKeepsTheFirstFile) {
    ScratchDir dir;
    const std::string first = dir.write("first.txt", "12");
    const std::string second = dir.write("second.txt", "ab");
    TextInput input;
    ASSERT_TRUE(input.open(first));
    EXPECT_EQ(input.openError(), 0);
    EXPECT_EQ(input.readByte(), '1');
    // With one byte read and one pending, the refused openings below would show if they reset the
    // position or the put-back bytes.
    EXPECT_TRUE(input.putBack('p'));
    EXPECT_FALSE(input.open(second));
    EXPECT_FALSE(input.open(""));
    EXPECT_TRUE(input.isOpen());
    EXPECT_EQ(input.readByte(), 'p');
    EXPECT_EQ(input.readByte(), '2');
    EXPECT_TRUE(input.atEnd());
}

TEST(TextInput, CloseForgetsEverythingAndAllowsANewOpening) {
    ScratchDir dir;
    const std::string first = dir.write("first.txt", "1");
    const std::string second = dir.write("second.txt", "ab\r\n");
    TextInput input(3);
    ASSERT_TRUE(input.open(first));
    EXPECT_EQ(input.readByte(), '1');
    EXPECT_EQ(input.readByte(), INPUT_END);
    // The input now has its end flag set and a byte pending, the two things the closing must
    // clear. With a fetch size of 3, the second file then splits its CR LF between two fetches.
    EXPECT_TRUE(input.putBack('p'));
    EXPECT_TRUE(input.close());
    expectClosed(input);

    ASSERT_TRUE(input.open(second));
    EXPECT_FALSE(input.atEnd()) << "the end flag went with the closing";
    std::string bytes;
    for (int byte = input.readByte(); byte != INPUT_END; byte = input.readByte())
        bytes.push_back(static_cast<char>(byte));
    EXPECT_EQ(bytes, "ab\n") << "no put-back byte and no buffered byte survives";
    EXPECT_TRUE(input.close());
}

TEST(TextInput, ADeviceWithoutLengthHasEndedAtOnce) {
    if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
    TextInput input;
    ASSERT_TRUE(input.open("/dev/zero"));
    // No byte is read here: the length counts as 0, so the position is at the end from the start.
    // Unlike a folder or a FIFO, the device is accepted by open.
    EXPECT_TRUE(input.atEnd());
    EXPECT_TRUE(input.close());
}

TEST(TextInput, BothSlashesSeparateDirectories) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/take.txt", "1 2 3\r\n");
    const std::string base = dir.path().string();
    // On POSIX systems a backslash is an ordinary character in a name, so the second name finds
    // the file only if open takes it as a separator.
    for (const std::string& name : {base + "/sub/take.txt", base + "\\sub\\take.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(traceFile(name, FETCH_SIZE).bytes, "1 2 3\n");
    }
}

} // namespace
