#include "output_file.h"
#include "scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(OutputFile, WritesTheBufferUntranslatedAndReplacesOldContent) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", std::string(100, 'x'));
    SampleBuffer buffer;
    buffer.append({0x0A, 0x0D, 0x1A, 0x00});
    buffer.append({0xFF, 0x0A, 0x00, 0x80});

    OutputFile output;
    ASSERT_TRUE(output.create(name));
    EXPECT_TRUE(output.write(buffer));
    EXPECT_TRUE(output.close());
    EXPECT_EQ(output.error(), 0);
    EXPECT_EQ(dir.read("take.dat"), std::string("\x0A\x0D\x1A\x00\xFF\x0A\x00\x80", 8));
    EXPECT_FALSE(output.close()) << "already closed";
}

TEST(OutputFile, AnEmptyBufferLeavesAnEmptyFile) {
    ScratchDir dir;
    const std::string name = dir.write("take.dat", "old bytes");
    OutputFile output;
    ASSERT_TRUE(output.create(name));
    EXPECT_FALSE(output.write(SampleBuffer()));
    output.close();
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
}

TEST(OutputFile, ARefusedNameLeavesItClosedWithTheReason) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "take.dat");
    const std::string names[] = {"", (dir.path() / "missing" / "take.dat").string(),
                                 (dir.path() / "take.dat").string()};
    for (const std::string& name : names) {
        OutputFile output;
        EXPECT_FALSE(output.create(name)) << name;
        EXPECT_NE(output.error(), 0);
        SampleBuffer buffer;
        buffer.append({1, 2, 3, 4});
        EXPECT_FALSE(output.write(buffer));
        EXPECT_FALSE(output.close());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST(OutputFile, AFullDeviceIsReportedAsAWriteFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    SampleBuffer buffer;
    buffer.append({1, 2, 3, 4});
    OutputFile output;
    ASSERT_TRUE(output.create("/dev/full"));
    EXPECT_FALSE(output.write(buffer));
    output.close();
    EXPECT_NE(output.error(), 0);
}

TEST(OutputFile, BackslashesSeparateDirectories) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    SampleBuffer buffer;
    buffer.append({1, 2, 3, 4});
    OutputFile output;
    ASSERT_TRUE(output.create(dir.path().string() + "\\sub\\take.dat"));
    output.write(buffer);
    output.close();
    EXPECT_EQ(dir.read("sub/take.dat"), std::string("\x01\x02\x03\x04"));
}

} // namespace
