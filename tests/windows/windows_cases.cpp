// What only the Windows program shows: the runtime's argument splitting and
// wildcard expansion, "/" and "\" in names, the raw CR LF of the report, the
// text end at 0x1A, and conversions that give the same bits as the native
// program. The program under test and its launcher (wine) come from
// SAMPLECONV_UNDER_TEST and SAMPLECONV_LAUNCHER, as for the end-to-end cases.
#include "child_process.h"
#include "program_under_test.h"
#include "run_output.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class WindowsProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (programUnderTest().native)
            GTEST_SKIP() << "needs the Windows program: SAMPLECONV_UNDER_TEST=sampleconv.exe and "
                            "SAMPLECONV_LAUNCHER=wine, as the windows preset's suite sets them";
    }
    ScratchDir dir;
};

TEST_F(WindowsProgram, UnquotedWildcardGivesTheMatchesJoinedBySpaces) {
    dir.write("a.txt", TYPICAL_RECORD);
    dir.write("b.txt", TYPICAL_RECORD);
    dir.write("c.csv", TYPICAL_RECORD);
    const ChildResult outcome = runSampleconv(dir.path(), {"*.txt"});
    // The runtime's order of the matches is its own; each name comes once.
    const bool aFirst = outcome.out == report("a.txt b.txt", 0);
    EXPECT_TRUE(aFirst || outcome.out == report("b.txt a.txt", 0)) << outcome.out;
    // No file has the joined name, so the run fails and no output named
    // after the first match appears.
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.err.find(aFirst ? "cannot open a.txt b.txt" : "cannot open b.txt a.txt"),
              std::string::npos)
        << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.dat"));
}

TEST_F(WindowsProgram, QuotedBlanksStayInsideOneArgument) {
    struct Case {
        const char* title;
        std::vector<std::string> arguments;
        std::string file;   // the name the input is stored under
        std::string output; // the name of the .dat file
        std::string echoed; // report line 1
    };
    const std::vector<Case> cases = {
        {"blanks kept as typed",
         {"two   words.txt"},
         "two   words.txt",
         "two   words.dat",
         "two   words.txt"},
        {"arguments joined by one space",
         {"two", "words.txt"},
         "two words.txt",
         "two words.dat",
         "two words.txt"},
        {"edge spaces of the whole name trimmed",
         {"  lead", "trail.txt  "},
         "lead trail.txt",
         "lead trail.dat",
         "lead trail.txt"},
        {"inner edge spaces kept",
         {"in ", " out.txt"},
         "in   out.txt",
         "in   out.dat",
         "in   out.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ScratchDir here;
        here.write(c.file, TYPICAL_RECORD);
        const ChildResult outcome = runSampleconv(here.path(), c.arguments);
        EXPECT_EQ(outcome.out, report(c.echoed, 1));
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(here.read(c.output), TYPICAL_FRAME);
    }
}

// A command line exactly as typed at the prompt: a batch file hands it to
// the program unchanged, so the runtime's own splitting is what counts.
TEST_F(WindowsProgram, CommandLineIsSplitAsTyped) {
    struct Case {
        const char* arguments; // the command line after the program's name
        std::string file;      // the input stored in the directory
        std::string echoed;    // report line 1
        int records;
    };
    const std::vector<Case> cases = {
        {"   two     words.txt  ", "two words.txt", "two words.txt", 1},
        {"\"two   words.txt\"", "two   words.txt", "two   words.txt", 1},
        {"two\"  \"words.txt", "two  words.txt", "two  words.txt", 1},
        {"*.txt", "only.txt", "only.txt", 1},
        // Wine's runtime also expands a wildcard inside quotes, unlike the
        // one of Windows, so no case here can show that it stays literal.
    };
    std::string program = programUnderTest().program.string();
    std::replace(program.begin(), program.end(), '/', '\\');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ScratchDir here;
        here.write(c.file, TYPICAL_RECORD);
        here.write("run.bat", "@Z:" + program + " " + c.arguments + "\r\n");
        ChildOptions prompt;
        prompt.command = programUnderTest().launcher;
        prompt.command.insert(prompt.command.end(), {"cmd", "/c", "run.bat"});
        prompt.workingDir = here.path();
        prompt.timeout = std::chrono::seconds(60);
        const ChildResult outcome = runChild(prompt);
        EXPECT_EQ(outcome.out, report(c.echoed, c.records));
    }
}

TEST_F(WindowsProgram, SlashAndBackslashReachTheSameFile) {
    std::filesystem::create_directories(dir.path() / "sub" / "deeper");
    dir.write("sub/deeper/take.txt", TYPICAL_RECORD + "0 1 0.25\n");
    const std::string frames = TYPICAL_FRAME + std::string("\xff\x7f\x00\x20", 4);
    for (const std::string name :
         {"sub/deeper/take.txt", "sub\\deeper\\take.txt", "sub/deeper\\take.txt"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(dir.path() / "sub" / "deeper" / "take.dat");
        const ChildResult outcome = runSampleconv(dir.path(), {name});
        // The report shows the name as given; the output goes beside the input.
        EXPECT_EQ(outcome.out, report(name, 2));
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(dir.read("sub/deeper/take.dat"), frames);
    }
}

TEST_F(WindowsProgram, LineEndsReachFilesAsExactlyCrLf) {
    dir.write("take.txt", TYPICAL_RECORD);
    const ChildResult success = runSampleconv(dir.path(), {"take.txt"});
    EXPECT_EQ(success.out, "take.txt\r\n 1 samples\r\n");
    EXPECT_EQ(success.err, "");

    // An input in a missing directory cannot be opened: the message on
    // standard error ends in the console's CR LF, also untranslated.
    dir.write("input.txt", TYPICAL_RECORD);
    const ChildResult failure = runSampleconv(dir.path(), {"missing\\input.txt"});
    EXPECT_EQ(failure.out, "missing\\input.txt\r\n 0 samples\r\n");
    EXPECT_EQ(failure.exitStatus, 1);
    ASSERT_GE(failure.err.size(), 2u);
    EXPECT_EQ(failure.err.substr(failure.err.size() - 2), "\r\n") << failure.err;
    EXPECT_EQ(failure.err.find("\r\r"), std::string::npos) << failure.err;
    EXPECT_EQ(failure.err.find('\r'), failure.err.size() - 2) << "one line: " << failure.err;
    EXPECT_NE(failure.err.find("missing\\input.dat"), std::string::npos) << failure.err;
}

TEST_F(WindowsProgram, CtrlZEndsTheTextAndOutputIsUntranslated) {
    // Frames holding 0x0A, 0x1A and 0x0D bytes must be written unchanged.
    // 10/32767 gives sample 10 (0x000A); 26 and 13 likewise.
    dir.write("take.txt", TYPICAL_RECORD + "0 0.00030518509476 0.000793481246\r\n"
                                           "0 0.00039674062318 0\r\n"
                                           "\x1a"
                                           "0 1 1\r\n");
    const ChildResult outcome = runSampleconv(dir.path(), {"take.txt"});
    EXPECT_EQ(outcome.out, report("take.txt", 3));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(dir.read("take.dat"),
              TYPICAL_FRAME + std::string("\x0a\x00\x1a\x00\x0d\x00\x00\x00", 8));
}

// Every file in the directory, by name.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WindowsProgram, AnExistingOutputIsReplacedWhole) {
    dir.write("take.txt", TYPICAL_RECORD);
    dir.write("take.dat", std::string(5000, 'o'));
    const ChildResult outcome = runSampleconv(dir.path(), {"take.txt"});
    EXPECT_EQ(outcome.out, report("take.txt", 1));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(dir.read("take.dat"), TYPICAL_FRAME);
    // The new file took the output's name; nothing else is left beside it.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"take.dat", "take.txt"}));
}

// Wine shows a file without write permission as read-only, and leaves it
// to the Unix permissions to refuse writing it, which root passes. As root
// the program therefore runs as "nobody", in a Wine prefix of that user's
// own (made once, which takes some seconds), in a directory that user owns.
class UnprivilegedWine {
  public:
    UnprivilegedWine() {
        if (::geteuid() != 0) return;
        lchownAll(home_.path());
        const ChildResult boot = runAsNobody(home_.path(), {tool("wineboot"), "-i"});
        if (!boot.startFailure.empty() || boot.timedOut || boot.exitStatus != 0)
            failure_ = "wineboot as nobody failed: " + boot.startFailure + boot.err;
        std::filesystem::copy_file(programUnderTest().program, home_.path() / "sampleconv.exe");
        lchownAll(home_.path());
    }
    UnprivilegedWine(const UnprivilegedWine&) = delete;
    UnprivilegedWine& operator=(const UnprivilegedWine&) = delete;
    ~UnprivilegedWine() {
        // The user's Wine server must be gone before its prefix is removed.
        if (::geteuid() != 0) return;
        runAsNobody(home_.path(), {tool("wineserver"), "-k"});
        runAsNobody(home_.path(), {tool("wineserver"), "-w"});
    }

    // Why the program cannot be run as the user, or nothing.
    const std::string& failure() const { return failure_; }

    // Runs the program in `dir`, which this user is given first.
    ChildResult run(const ScratchDir& dir, const std::vector<std::string>& arguments) const {
        if (::geteuid() != 0) return runSampleconv(dir.path(), arguments);
        lchownAll(dir.path());
        std::vector<std::string> command = programUnderTest().launcher;
        command.push_back((home_.path() / "sampleconv.exe").string());
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runAsNobody(dir.path(), command);
    }

  private:
    static constexpr uid_t NOBODY = 65534;

    // A tool that lies beside the launcher, wine.
    static std::string tool(const std::string& name) {
        const std::filesystem::path wine = programUnderTest().launcher.at(0);
        return wine.has_parent_path() ? (wine.parent_path() / name).string() : name;
    }

    static void lchownAll(const std::filesystem::path& dir) {
        EXPECT_EQ(::lchown(dir.c_str(), NOBODY, NOBODY), 0) << dir;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            EXPECT_EQ(::lchown(entry.path().c_str(), NOBODY, NOBODY), 0) << entry.path();
    }

    ChildResult runAsNobody(const std::filesystem::path& dir,
                            const std::vector<std::string>& command) const {
        ChildOptions options;
        options.command = {"env", "HOME=" + home_.path().string(),
                           "WINEPREFIX=" + (home_.path() / "prefix").string()};
        options.command.insert(options.command.end(), command.begin(), command.end());
        options.workingDir = dir;
        options.runAs = NOBODY;
        options.timeout = std::chrono::minutes(2);
        return runChild(options);
    }

    ScratchDir home_;
    std::string failure_;
};

TEST_F(WindowsProgram, AReadOnlyOldOutputIsLeftAsItWas) {
    const UnprivilegedWine user;
    if (!user.failure().empty()) GTEST_SKIP() << user.failure();
    dir.write("take.txt", TYPICAL_RECORD);
    dir.write("take.dat", "old frames");
    std::filesystem::permissions(dir.path() / "take.dat", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
    const ChildResult outcome = user.run(dir, {"take.txt"});
    ASSERT_EQ(outcome.startFailure, "");
    EXPECT_EQ(outcome.out, report("take.txt", 1));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.err, "sampleconv: cannot create take.dat: Permission denied\r\n");
    EXPECT_EQ(dir.read("take.dat"), "old frames");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"take.dat", "take.txt"}));
}

// Texts of the number forms whose last bit is easy to get wrong, arranged
// so that a wrong bit moves a sample: for many sample boundaries k + 0.5
// the two singles around (k + 0.5) / 32767 and the double halfway between
// them are written in every notation, exactly and a hair to either side.
std::string trickyNumbers() {
    std::vector<std::string> fields;
    char text[160];
    auto add = [&](const char* format, double value) {
        std::snprintf(text, sizeof text, format, value);
        fields.emplace_back(text);
    };
    std::mt19937_64 random(20240521);
    for (int i = 0; i < 400; ++i) {
        const int k = static_cast<int>(random() % 65535) - 32768;
        const double boundary = (k + 0.5) / 32767.0;
        float below = static_cast<float>(boundary);
        if (below > boundary) below = std::nextafter(below, -2.0f);
        const float above = std::nextafter(below, 2.0f);
        const double halfway = (static_cast<double>(below) + above) / 2;
        // Exact in 45 decimals (41 are needed), then a hair beyond it; both
        // stay shorter than a field may be.
        add("%.45f", halfway);
        fields.push_back(fields.back() + "1");
        add("%.17g", std::nextafter(halfway, 2.0));
        add("%.17g", std::nextafter(halfway, -2.0));
        add("%a", halfway);
        add("%.25e", halfway);
        std::string dExponent = text;
        dExponent[dExponent.find('e')] = 'D';
        fields.push_back(dExponent);
        add("%.9g", below);
        add("%.9g", above);
        // A many-digit decimal anywhere in the range.
        const double anywhere = static_cast<double>(random() >> 11) / 9007199254740992.0 * 2 - 1;
        add("%.40g", anywhere);
    }
    // The range ends, radix and floating forms, long integers, subnormals,
    // overflow and underflow, and the names of infinity and NaN.
    std::istringstream fixed(
        "1 -1 1.0000152590218967 1.00001525902189669 1.0000152590218968 -1.0000152 "
        "-1.000015259021897 -1.0000305180437934 0.99999999999999999999 1e0 1D0 1.0D+00 "
        "-1.000000000000000000000000000000001 0x1p0 0x1.0000fffffp0 -0x1p0 0x0.8p1 &H1 "
        "&HFFFF &H7FFF &H8000 &HFFFFFFFF &O1 &B1 &1 &HA 0000000001 -00000000000000001 "
        "000000000000000000 1234567890 12345678901 999999999999999999 "
        "-123456789012345678 4294967295 2.2250738585072011e-308 2.2250738585072014e-308 "
        "4.9406564584124654e-324 2.4703282292062327e-324 2.4703282292062328e-324 1e-320 "
        "-1e-310 1.4e-45 7.006492321624085e-46 1e-400 -1e-400 1e400 -1e400 "
        "3.4028235677973366e38 inf -infinity nan -nan nan(123) 0.5 -0.5 "
        "1.52587890625e-05 0.000015259 4.656612873077393e-10 9007199254740993 0.1 0.2 "
        "0.3 ");
    for (std::string field; fixed >> field;)
        fields.push_back(field);

    // Each field in turn as the first and as the second channel, and as the
    // discarded leading value.
    std::string records;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& other = fields[(i * 7 + 3) % fields.size()];
        records += fields[i] + " " + fields[i] + " " + other + "\r\n";
        records += other + "," + other + "," + fields[i] + "\r\n";
    }
    return records;
}

TEST_F(WindowsProgram, ConversionsGiveTheSameBitsAsTheNativeProgram) {
    dir.write("tricky.txt", trickyNumbers());
    const ScratchDir native;
    native.write("tricky.txt", trickyNumbers());

    const ChildResult windows = runSampleconv(dir.path(), {"tricky.txt"});
    ChildOptions nativeRun;
    nativeRun.command = {SAMPLECONV_NATIVE, "tricky.txt"};
    nativeRun.workingDir = native.path();
    const ChildResult reference = runChild(nativeRun);
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    EXPECT_EQ(windows.exitStatus, 0) << windows.err;
    EXPECT_EQ(windows.out, reference.out);

    const std::string expected = native.read("tricky.dat");
    const std::string actual = dir.read("tricky.dat");
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); at += 4) {
        if (actual.compare(at, 4, expected, at, 4) != 0) {
            ADD_FAILURE() << "record " << at / 4 + 1 << " differs from the native program's";
            break;
        }
    }
}

} // namespace
