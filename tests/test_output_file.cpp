/*
 * Drives OutputFile through create, write and close against real files in a scratch directory. For
 * an ordinary name, create opens a new file beside the target, write fills it, and close moves it
 * onto the name, so the old content stays readable until then. An object destroyed before close
 * leaves the old file as it was. The tests also cover devices, refused names and failed writes,
 * where error() keeps the reason.
 */
#include "output_file.h"
#include "sample_buffer.h"
#include "scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The old content is 100 bytes against 8 new ones, so a leftover tail would show. The line feeds
// are bytes that a text-mode stream on Windows would expand.
TEST(OutputFile, WritesTheBufferUntranslatedAndReplacesOldContent) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", std::string(100, 'x'));
    SampleBuffer buffer;
    buffer.append({0x0A, 0x0D, 0x1A, 0x00});
    buffer.append({0xFF, 0x0A, 0x00, 0x80});

    OutputFile output;
    ASSERT_TRUE(output.create(name));
    EXPECT_TRUE(output.write(buffer.bytes()));
    EXPECT_TRUE(output.close());
    EXPECT_EQ(output.error(), 0);
    // The length is passed explicitly because the data holds zero bytes; without it the string
    // would end after three bytes.
    EXPECT_EQ(dir.read("take.dat"), std::string("\x0A\x0D\x1A\x00\xFF\x0A\x00\x80", 8));
    EXPECT_FALSE(output.close()) << "already closed";
}

// Every file in the directory, by name.
std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The prefix has 10 characters, so a match has 18, the last eight being lowercase hexadecimal
// digits.
bool isNewFileName(const std::string& name) {
    const std::string prefix = ".take.dat.";
    return name.size() == prefix.size() + 8 && name.starts_with(prefix) &&
           name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

TEST(OutputFile, WritesAHiddenNewFileThatTakesTheNameWhenClosed) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", "old frames");
    SampleBuffer buffer;
    buffer.append({1, 2, 3, 4});
    OutputFile output;
    ASSERT_TRUE(output.create(name));
    ASSERT_TRUE(output.write(buffer.bytes()));

    // Until it is closed the old file stays, and the new one lies beside it.
    EXPECT_EQ(dir.read("take.dat"), "old frames");
    const std::set<std::string> whileOpen = namesIn(dir.path());
    ASSERT_EQ(whileOpen.size(), 2u);
    // The set is sorted and '.' orders before 't', so the new file comes first and the target
    // last.
    const std::string newFile = *whileOpen.begin();
    EXPECT_TRUE(isNewFileName(newFile)) << newFile;
    EXPECT_EQ(*whileOpen.rbegin(), "take.dat");

    EXPECT_TRUE(output.close());
    EXPECT_EQ(output.error(), 0);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"take.dat"});
    EXPECT_EQ(dir.read("take.dat"), std::string("\x01\x02\x03\x04"));
}

TEST(OutputFile, TwoAtOnceGetNewFilesOfTheirOwn) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", "old frames");
    OutputFile first;
    OutputFile second;
    ASSERT_TRUE(first.create(name));
    ASSERT_TRUE(second.create(name));
    // The target plus one new file for each object; a shared new file would make it two.
    EXPECT_EQ(namesIn(dir.path()).size(), 3u);
}

TEST(OutputFile, ANewFileNeverClosedIsRemoved) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", "old frames");
    {
        SampleBuffer buffer;
        buffer.append({1, 2, 3, 4});
        // Declared in the inner block so that its destructor has run before the directory is
        // checked.
        OutputFile output;
        ASSERT_TRUE(output.create(name));
        output.write(buffer.bytes());
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"take.dat"});
    EXPECT_EQ(dir.read("take.dat"), "old frames");
}

// remains() is asked straight after create, so the answer rests on what the name held then: an
// existing file, nothing, or a device, which has no separate new file to discard.
TEST(OutputFile, SaysWhatAFailureLeavesUnderTheName) {
    ScratchDir dir;
    const std::string old = dir.write("take.dat", "old frames");
    OutputFile replacing;
    ASSERT_TRUE(replacing.create(old));
    EXPECT_EQ(replacing.remains(), OutputFile::Remains::oldFile);

    OutputFile creating;
    ASSERT_TRUE(creating.create((dir.path() / "new.dat").string()));
    EXPECT_EQ(creating.remains(), OutputFile::Remains::nothing);

    if (std::filesystem::exists("/dev/null")) {
        // A device is written as it is.
        OutputFile device;
        ASSERT_TRUE(device.create("/dev/null"));
        EXPECT_EQ(device.remains(), OutputFile::Remains::partialFile);
    }
}

TEST(OutputFile, AnEmptyBufferLeavesAnEmptyFile) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", "old bytes");
    OutputFile output;
    ASSERT_TRUE(output.create(name));
    // Empty input makes write return false, yet close still puts the new file in place, so the
    // nine old bytes are gone.
    EXPECT_FALSE(output.write({}));
    output.close();
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
}

TEST(OutputFile, ARefusedNameLeavesItClosedWithTheReason) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "take.dat");
    // Three ways to be refused: an empty name, a parent directory that does not exist, and a name
    // already held by a directory.
    const std::string names[] = {"", (dir.path() / "missing" / "take.dat").string(),
                                 (dir.path() / "take.dat").string()};
    for (const std::string& name : names) {
        OutputFile output;
        EXPECT_FALSE(output.create(name)) << name;
        EXPECT_NE(output.error(), 0);
        SampleBuffer buffer;
        buffer.append({1, 2, 3, 4});
        EXPECT_FALSE(output.write(buffer.bytes()));
        EXPECT_FALSE(output.close());
    }
    // create must not make missing parent directories.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// On Linux this device opens normally but fails writes with "no space left", so the failure must
// surface in write itself, not in create.
TEST(OutputFile, AFullDeviceIsReportedAsAWriteFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    SampleBuffer buffer;
    buffer.append({1, 2, 3, 4});
    OutputFile output;
    ASSERT_TRUE(output.create("/dev/full"));
    EXPECT_FALSE(output.write(buffer.bytes()));
    output.close();
    // Read after close, which must not clear the reason the write left.
    EXPECT_NE(output.error(), 0);
}

TEST(OutputFile, BackslashesSeparateDirectories) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    SampleBuffer buffer;
    buffer.append({1, 2, 3, 4});
    OutputFile output;
    // On POSIX systems a backslash is an ordinary file name character, so finding the file under
    // sub/ shows that the name was converted before opening.
    ASSERT_TRUE(output.create(dir.path().string() + "\\sub\\take.dat"));
    output.write(buffer.bytes());
    output.close();
    EXPECT_EQ(dir.read("sub/take.dat"), std::string("\x01\x02\x03\x04"));
}

} // namespace
