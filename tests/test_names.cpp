/*
 * Runs tables of inputs through three string functions: one turns a list of arguments into an
 * input name, one derives the output name from such a name, and one reports the directory part in
 * which that derivation cut. Each failure prints the input that caused it.
 */
#include "names.h"

#include <gtest/gtest.h>

namespace {

struct InputNameCase {
    std::vector<std::string> arguments;
    std::string name;
};

// An empty argument still brings its separator, so "a", "", "b" gives two spaces. Trimming comes
// after joining: "  a " and " b  " join to "  a   b  " and end as "a   b", with the inner three
// spaces kept.
TEST(MakeInputName, JoinsWithSingleSpacesAndTrimsOnlySpaces) {
    const InputNameCase cases[] = {
        {{}, ""},
        {{"take.txt"}, "take.txt"},
        {{"my", "take.txt"}, "my take.txt"},
        {{"my  take.txt"}, "my  take.txt"},
        {{"   "}, ""},
        {{"  a ", " b  "}, "a   b"},
        {{"a", "", "b"}, "a  b"},
        {{"", ""}, ""},
        {{"\ttake.txt\t"}, "\ttake.txt\t"},
        {{" \x80\xFF. "}, "\x80\xFF."},
    };
    for (const InputNameCase& c : cases) {
        EXPECT_EQ(makeInputName(c.arguments), c.name) << testing::PrintToString(c.arguments);
    }
}

// The search covers the whole path, not just its last part, so "dumps.old/take.txt" becomes
// "dumps.dat" and a leading "./" leaves only ".dat". Without a full stop the ending is appended.
TEST(MakeOutputName, CutsAtTheFirstFullStop) {
    const std::pair<std::string, std::string> cases[] = {
        {"take.txt", "take.dat"},
        {"take.v2.txt", "take.dat"},
        {"take", "take.dat"},
        {"", ".dat"},
        {".", ".dat"},
        {"./take.txt", ".dat"},
        {"../take.txt", ".dat"},
        {"dumps.old/take.txt", "dumps.dat"},
        {"take.dat", "take.dat"},
        {"my take.txt other.txt", "my take.dat"},
        {"COM1:x.txt", "COM1:x.dat"},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(makeOutputName(input), output) << input;
}

// Where the cut falls inside a directory part, the part that holds it, with
// the separator after it, so that a warning can name it; nothing where the
// cut falls in the last part of the name.
TEST(DirectoryPartCut, IsThePartWhoseFullStopCutsThePath) {
    // Either separator ends a part and is returned with it. Only the first full stop counts, so a
    // later dotted directory is not reported.
    const std::pair<std::string, std::string> cases[] = {
        {"take.txt", ""},
        {"take", ""},
        {"", ""},
        {"sub/take.txt", ""},
        {"dumps.old/take.txt", "dumps.old/"},
        {"/home/john.doe/take.txt", "john.doe/"},
        {"/home/john.doe/a.b/take.txt", "john.doe/"},
        {"C:\\data.v2\\take.txt", "data.v2\\"},
        {"mixed.d\\sub/take.txt", "mixed.d\\"},
        {"./take.txt", "./"},
        {"../take.txt", "../"},
        {"a/.hidden/take.txt", ".hidden/"},
        {".", ""},
    };
    for (const auto& [input, part] : cases)
        EXPECT_EQ(directoryPartCut(input), part) << input;
}

} // namespace
