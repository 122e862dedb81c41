#include "runtime/drive/block_copy.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"

namespace bk {
namespace {

class BlockStreamTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform_.refuse_copy_range = GetParam();
    test::write_bytes(dir_.file("source"), source_bytes_);
    source_ = File::open(platform_, dir_.file("source"), OpenMode::kRead);
    target_ = File::create(platform_, dir_.file("target"));
  }
  std::vector<std::uint8_t> target_bytes() { return test::read_bytes(dir_.file("target")); }
  std::vector<std::uint8_t> slice(std::size_t from, std::size_t n) {
    return {source_bytes_.begin() + static_cast<std::ptrdiff_t>(from),
            source_bytes_.begin() + static_cast<std::ptrdiff_t>(from + n)};
  }

  test::TempDir dir_;
  test::FaultyPlatform platform_;
  std::vector<std::uint8_t> source_bytes_ = test::pattern(300000, 7);
  File source_;
  File target_;
  std::vector<std::uint8_t> buffer_;
};

TEST_P(BlockStreamTest, CopiesBlocksInTheOrderGivenJoiningNeighbours) {
  BlockStream stream(source_, target_, buffer_);
  // Two neighbours, a block from further back, a long one, an empty one.
  for (auto [offset, length] :
       std::vector<std::pair<std::int64_t, std::size_t>>{{100, 50}, {150, 25}, {10, 5}, {1000, 200000}, {5, 0}}) {
    ASSERT_EQ(stream.add(offset, length), BlockCopy::kCopied);
  }
  ASSERT_EQ(stream.finish(), BlockCopy::kCopied);
  std::vector<std::uint8_t> expected = slice(100, 75);
  for (auto part : {slice(10, 5), slice(1000, 200000)}) expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(target_bytes(), expected);
  EXPECT_LE(buffer_.size(), 64u * 1024) << "a long run must not need a buffer of its length";
}

TEST_P(BlockStreamTest, TellsAShortReadFromAShortWrite) {
  {
    BlockStream stream(source_, target_, buffer_);
    ASSERT_EQ(stream.add(299990, 20), BlockCopy::kCopied);
    EXPECT_EQ(stream.finish(), BlockCopy::kShortRead);
  }
  platform_.write_budget = 10;
  BlockStream stream(source_, target_, buffer_);
  ASSERT_EQ(stream.add(0, 100), BlockCopy::kCopied);
  EXPECT_EQ(stream.finish(), BlockCopy::kShortWrite);
}

TEST_P(BlockStreamTest, ShortBlocksPlacedInAnotherOrderAreReadInFewPieces) {
  // A directory in reverse order of its data: 100 blocks of 1 000 bytes,
  // the last of the data first; the same with 500 bytes between blocks;
  // that again with a system that reads at most 777 bytes per call; and
  // blocks far apart in the source, which are read one by one.
  struct Block {
    std::int64_t source;
    std::size_t length;
  };
  std::vector<Block> near, spaced;
  for (int i = 0; i < 100; ++i) {
    near.push_back({200000 - (i + 1) * 1000, 1000});
    spaced.push_back({160000 - i * 1500, 1000});
  }
  const struct {
    const char* name;
    std::vector<Block> blocks;
    std::optional<std::size_t> read_most;
    int reads_at_most;
  } groups[] = {
      {"near", near, std::nullopt, 2},  // one stretch per batch of up to 1 MiB
      {"spaced", spaced, std::nullopt, 2},
      {"spaced, short reads", spaced, 777, 1000},
      {"far", {{250000, 300}, {10, 300}, {150000, 300}}, std::nullopt, 3},
  };
  for (const auto& group : groups) {
    SCOPED_TRACE(group.name);
    SetUp();
    platform_.scattered_read_most = group.read_most;
    const int reads_before = platform_.positioned_reads;
    std::vector<std::uint8_t> expected;
    {
      BlockStream stream(source_, target_, buffer_);
      std::int64_t target = 0;
      for (const Block& b : group.blocks) {
        ASSERT_EQ(stream.add(b.source, b.length, target), BlockCopy::kCopied);
        target += static_cast<std::int64_t>(b.length);
        const auto part = slice(static_cast<std::size_t>(b.source), b.length);
        expected.insert(expected.end(), part.begin(), part.end());
      }
      ASSERT_EQ(stream.finish(), BlockCopy::kCopied);
    }
    EXPECT_EQ(target_bytes(), expected);
    const int reads = platform_.positioned_reads - reads_before;
    EXPECT_LE(reads, group.reads_at_most);
    if (group.blocks.size() == 3) EXPECT_EQ(reads, 3) << "blocks far apart are read each alone";
  }
}

INSTANTIATE_TEST_SUITE_P(KernelCopyAndBuffer, BlockStreamTest, ::testing::Values(false, true));

// On a network drive the kernel's copy may go to the drive in small
// pieces, a round trip each: a long run goes through a buffer of 1 MiB,
// one read and one write a MiB.
TEST(BlockStreamOnADrive, ALongRunGoesThroughAOneMebibyteBuffer) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  test::TempDir dir;
  test::FaultyPlatform platform;
  platform.anonymous_device = true;
  const std::vector<std::uint8_t> bytes = test::pattern(3 * kMiB + 100, 3);
  test::write_bytes(dir.file("source"), bytes);
  File source = File::open(platform, dir.file("source"), OpenMode::kRead);
  File target = File::create(platform, dir.file("target"));
  std::vector<std::uint8_t> buffer;
  BlockStream stream(source, target, buffer);
  ASSERT_EQ(stream.add(0, kMiB), BlockCopy::kCopied);
  ASSERT_EQ(stream.add(static_cast<std::int64_t>(kMiB), bytes.size() - kMiB), BlockCopy::kCopied);
  ASSERT_EQ(stream.finish(), BlockCopy::kCopied);
  EXPECT_EQ(test::read_bytes(dir.file("target")), bytes);
  EXPECT_EQ(platform.copy_range_calls, 0);
  EXPECT_EQ(platform.write_calls, 4);
  EXPECT_EQ(buffer.size(), kMiB);
}

}  // namespace
}  // namespace bk
