#include "names.h"

#include <gtest/gtest.h>

namespace {

struct InputNameCase {
    std::vector<std::string> arguments;
    std::string name;
};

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

} // namespace
