#include "core/whole_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("studyroom-whole-file-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(WholeFile, WritesAndReadsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    ASSERT_TRUE(core::writeWholeFile(at("a.bin"), bytes));
    EXPECT_EQ(core::readWholeFile(at("a.bin")), bytes);
    // Written again, the file holds only the new text.
    ASSERT_TRUE(core::writeWholeFile(at("a.bin"), "short"));
    EXPECT_EQ(core::readWholeFile(at("a.bin")), "short");
    ASSERT_TRUE(core::writeWholeFile(at("empty"), ""));
    EXPECT_EQ(core::readWholeFile(at("empty")), "");
}

TEST_F(WholeFile, StopsOneByteOverTheLimit) {
    ASSERT_TRUE(core::writeWholeFile(at("b"), std::string(100000, 'x')));
    EXPECT_EQ(core::readWholeFile(at("b"), 100000)->size(), 100000u)
        << "exactly the limit is whole";
    EXPECT_EQ(core::readWholeFile(at("b"), 99999)->size(), 100000u);
    EXPECT_EQ(core::readWholeFile(at("b"), 10)->size(), 11u);
}

TEST_F(WholeFile, MissingUnreadableAndUnwritableAreSaid) {
    EXPECT_FALSE(core::readWholeFile(at("none")));
    EXPECT_FALSE(core::readWholeFile(dir_.string())) << "a folder is no file";
    EXPECT_FALSE(core::writeWholeFile(at("no/such/folder"), "x"));
    EXPECT_FALSE(core::writeWholeFile(dir_.string(), "x"));
}

TEST(WholeFileFull, AFullDiskIsAFailedWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(core::writeWholeFile("/dev/full", std::string(10, 'x')));
}

}  // namespace
