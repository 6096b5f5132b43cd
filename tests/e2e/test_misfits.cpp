// Files that do not fit the layout the frames take for granted, as common
// tools write them: each converts exactly as before, with the same report,
// status and frames, and a warning on standard error for each way it does
// not fit; a file that is no text is refused. Files of every regular layout
// give no warning.
#include "case_files.h"
#include "program_under_test.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <map>

namespace {

namespace fs = std::filesystem;

struct MisfitCase {
    const char* title;
    std::vector<FileBytes> before;   // laid in the directory before the run
    std::string input;               // the argument, relative to the directory
    std::string report;              // all of standard output
    std::vector<std::string> errors; // the lines on standard error
    int status;
    // Exact bytes afterwards; every file laid before and not named here
    // keeps its bytes, and no other file may appear.
    std::vector<FileBytes> after;
    // The input is named by its absolute path, which the errors begin with
    // where they show "@/".
    bool absolute = false;
};

void PrintTo(const MisfitCase& misfit, std::ostream* out) {
    *out << misfit.title;
}

std::string warning(const std::string& text) {
    return "sampleconv: warning: " + text;
}

const std::string SHIFTED = "; records run on across lines, so the samples from there on are "
                            "shifted";
const std::string UNFINISHED =
    warning("the last record is unfinished; its missing fields read as 0");

// "0 0.5 -1" in UTF-16, little-endian, behind its byte-order mark.
std::string utf16Take() {
    std::string text = "\xFF\xFE";
    for (const char byte : std::string("0 0.5 -1\r\n")) {
        text += byte;
        text += '\0';
    }
    return text;
}

// The start of a WAV file: "RIFF", its length, "WAVE".
const std::string WAV_HEAD("RIFF\x24\x10\x08\x00WAVEfmt ", 16);

class Misfit : public ::testing::TestWithParam<MisfitCase> {};

TEST_P(Misfit, GivesTheRunOfTodayAndSaysHowTheFileDoesNotFit) {
    const MisfitCase& misfit = GetParam();
    ScratchDir dir;
    if (misfit.absolute) {
        SKIP_UNLESS_NATIVE();
        if (dir.path().string().find('.') != std::string::npos)
            GTEST_SKIP() << "the scratch directory's own path holds a full stop";
    }
    layFiles(dir.path(), misfit.before);
    const std::string root = dir.path().string() + "/";
    const auto rooted = [&](std::string text) {
        for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/"))
            text.replace(at, 2, root);
        return text;
    };
    const std::string argument = misfit.absolute ? root + misfit.input : misfit.input;

    const ChildResult run = runSampleconv(dir.path(), {argument});
    ASSERT_EQ(run.startFailure, "");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, misfit.status);
    EXPECT_EQ(run.out, rooted(misfit.report));
    std::vector<std::string> errors;
    for (const std::string& line : misfit.errors)
        errors.push_back(rooted(line));
    EXPECT_EQ(run.err, errorLines(errors));

    std::map<std::string, std::string> expected;
    for (const FileBytes& file : misfit.before)
        expected[file.name] = file.bytes;
    for (const FileBytes& file : misfit.after)
        expected[file.name] = file.bytes;
    std::set<std::string> names;
    for (const auto& [name, bytes] : expected) {
        names.insert(name);
        EXPECT_EQ(readFile(dir.path() / name), bytes) << name;
    }
    EXPECT_EQ(filesIn(dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Misfit,
    ::testing::Values(
        // pandas' to_csv() writes an index column and a header.
        MisfitCase{
            "PandasDefaults",
            {{"take.csv", ",time,left,right\n0,0.0,0.5,-0.5\n1,0.001,0.25,0.75\n"}},
            "take.csv",
            report("take.csv", 4),
            {warning("line 1 holds 4 fields, which is neither 1 nor a multiple of 3" + SHIFTED),
             warning("line 1, field 2: \"time\" is not a number and reads as 0; 1 more "
                     "channel field is not a number either")},
            0,
            {{"take.dat", frames({{0, 0}, {0, 0}, {-16384, 32767}, {8192, 24575}})}}},
        // R's write.table() writes row names and a quoted header without one.
        MisfitCase{"RDefaults",
                   {{"take.txt", "\"t\" \"l\" \"r\"\n\"1\" 0 0.5 -0.5\n\"2\" 0.001 0.25 0.75\n"}},
                   "take.txt",
                   report("take.txt", 4),
                   {warning("line 2 holds 4 fields where line 1 holds 3" + SHIFTED), UNFINISHED,
                    warning("line 1, field 2: \"l\" is not a number and reads as 0; 1 more "
                            "channel field is not a number either"),
                    warning("1 channel value was outside -1..1 (or not finite) and became "
                            "-32768, on line 3")},
                   0,
                   {{"take.dat", frames({{0, 0}, {0, 16384}, {-32768, 33}, {24575, 0}})}}},
        MisfitCase{
            "TwoColumns",
            {{"take.txt", "0.5 -0.5\n0.25 0.75\n"}},
            "take.txt",
            report("take.txt", 2),
            {warning("line 1 holds 2 fields, which is neither 1 nor a multiple of 3" + SHIFTED),
             UNFINISHED},
            0,
            {{"take.dat", frames({{-16384, 8192}, {0, 0}})}}},
        // A spreadsheet that writes decimal commas between semicolons.
        MisfitCase{"CommaDecimals",
                   {{"take.csv", "0;0,5;-0,5\n0;0,25;0,75\n"}},
                   "take.csv",
                   report("take.csv", 2),
                   {warning("line 1, field 2: \"5;-0\" is not a number and reads as 5; 1 more "
                            "channel field is not a number either"),
                    warning("4 channel values were outside -1..1 (or not finite) and became "
                            "-32768; the first on line 1")},
                   0,
                   {{"take.dat", frames({{-32768, -32768}, {-32768, -32768}})}}},
        MisfitCase{"ABlankLineInTheMiddle",
                   {{"take.txt", "0 0.5 -0.5\n\n0 0.25 0.75\n0 1 -1\n"}},
                   "take.txt",
                   report("take.txt", 4),
                   {warning("line 2 holds 1 field where line 1 holds 3" + SHIFTED), UNFINISHED},
                   0,
                   {{"take.dat", frames({{16384, -16384}, {0, 8192}, {0, 32767}, {0, 0}})}}},
        MisfitCase{
            "ATrailingCommaOnEachLine",
            {{"take.csv", "0,0.5,-0.5,\n0,0.25,0.75,\n"}},
            "take.csv",
            report("take.csv", 3),
            {warning("line 1 holds 4 fields, which is neither 1 nor a multiple of 3" + SHIFTED),
             UNFINISHED, warning("line 2, field 4: \"\" is not a number and reads as 0")},
            0,
            {{"take.dat", frames({{16384, -16384}, {0, 8192}, {0, 0}})}}},
        MisfitCase{"AHeaderLine",
                   {{"take.csv", "time,left,right\n0,0.5,-1\n"}},
                   "take.csv",
                   report("take.csv", 2),
                   {warning("line 1, field 2: \"left\" is not a number and reads as 0; 1 more "
                            "channel field is not a number either")},
                   0,
                   {{"take.dat", frames({{0, 0}, {16384, -32767}})}}},
        MisfitCase{"IntegerSamples",
                   {{"take.txt", "0 1000 -1000\n1 2000 -2000\n"}},
                   "take.txt",
                   report("take.txt", 2),
                   {warning("4 channel values were outside -1..1 (or not finite) and became "
                            "-32768; the first on line 1")},
                   0,
                   {{"take.dat", frames({{-32768, -32768}, {-32768, -32768}})}}},
        // A cut inside a directory part keeps cutting there, and says so.
        MisfitCase{"AFullStopInAFolderName",
                   {{"john.doe/take.txt", "0 0.5 -1\n"}},
                   "john.doe/take.txt",
                   report("john.doe/take.txt", 1),
                   {warning("the name was cut at the \".\" in \"john.doe/\", so the frames went "
                            "to john.dat")},
                   0,
                   {{"john.dat", frames({{16384, -32767}})}}},
        MisfitCase{"AFullStopInAFolderOfAnAbsoluteName",
                   {{"home/john.doe/take.txt", "0 0.5 -1\n"}},
                   "home/john.doe/take.txt",
                   report("@/home/john.doe/take.txt", 1),
                   {warning("the name was cut at the \".\" in \"john.doe/\", so the frames went "
                            "to @/home/john.dat")},
                   0,
                   {{"home/john.dat", frames({{16384, -32767}})}},
                   true},
        // Text never holds a zero byte: the file is refused, as one that
        // cannot be opened is, and the frames of an earlier run stay.
        MisfitCase{"AWavFile",
                   {{"take.wav", WAV_HEAD}, {"take.dat", "good frames"}},
                   "take.wav",
                   report("take.wav", 0),
                   {"sampleconv: take.wav is not a text file (a zero byte at offset 7); take.dat "
                    "was not written"},
                   1,
                   {}},
        MisfitCase{"ItsOwnFrames",
                   {{"take.dat", frames({{16384, -32767}, {0, 0}})}},
                   "take.dat",
                   report("take.dat", 0),
                   {"sampleconv: take.dat is not a text file (a zero byte at offset 0); take.dat "
                    "was not written"},
                   1,
                   {}},
        MisfitCase{"Utf16Text",
                   {{"take.txt", utf16Take()}},
                   "take.txt",
                   report("take.txt", 0),
                   {"sampleconv: take.txt is UTF-16 text, which sampleconv does not read (a zero "
                    "byte at offset 3); take.dat was not written; convert it with iconv -f "
                    "UTF-16 -t UTF-8 first"},
                   1,
                   {}},
        MisfitCase{"AZeroByteLateInTheText",
                   {{"take.txt", "0 0.5 -1\r\n0 0.25 0.75\r\n" + std::string(1, '\0')}},
                   "take.txt",
                   report("take.txt", 0),
                   {"sampleconv: take.txt is not a text file (a zero byte at offset 23); "
                    "take.dat was not written"},
                   1,
                   {}},
        // The data ends at the first 0x1A: what follows is no text of it.
        MisfitCase{"AZeroByteAfterTheEndOfTheData",
                   {{"take.txt", std::string("0 0.5 -1\r\n\x1a\0\0", 13)}},
                   "take.txt",
                   report("take.txt", 1),
                   {},
                   0,
                   {{"take.dat", frames({{16384, -32767}})}}},
        // Every regular layout converts without a word.
        MisfitCase{"OneFieldALine",
                   {{"take.txt", "0\n0.5\n-1\n0\n0.25\n0.75\n"}},
                   "take.txt",
                   report("take.txt", 2),
                   {},
                   0,
                   {{"take.dat", frames({{16384, -32767}, {8192, 24575}})}}},
        MisfitCase{"ThreeFieldsALine",
                   {{"take.txt", "0 0.5 -1\n0 0.25 0.75\n"}},
                   "take.txt",
                   report("take.txt", 2),
                   {},
                   0,
                   {{"take.dat", frames({{16384, -32767}, {8192, 24575}})}}},
        MisfitCase{
            "SixFieldsALine",
            {{"take.txt", "0 0.5 -1 0 0.25 0.75\n0 1 -1 0 0 0\n"}},
            "take.txt",
            report("take.txt", 4),
            {},
            0,
            {{"take.dat", frames({{16384, -32767}, {8192, 24575}, {32767, -32767}, {0, 0}})}}},
        MisfitCase{"CrLf",
                   {{"take.txt", "0 0.5 -1\r\n0 0.25 0.75\r\n"}},
                   "take.txt",
                   report("take.txt", 2),
                   {},
                   0,
                   {{"take.dat", frames({{16384, -32767}, {8192, 24575}})}}},
        MisfitCase{"NoFinalLineEnd",
                   {{"take.txt", "0 0.5 -1\r\n0 0.25 0.75"}},
                   "take.txt",
                   report("take.txt", 2),
                   {},
                   0,
                   {{"take.dat", frames({{16384, -32767}, {8192, 24575}})}}}),
    [](const auto& info) { return std::string(info.param.title); });

} // namespace
