// The search for a user by name over the records, read piece by piece:
// the name as every writer keeps it (at most 27 characters), exactly.
#include <gtest/gtest.h>

#include "runtime/drive/file.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "users/user_file_reader.h"

namespace bk::test {
namespace {

TEST(FindUserRecord, FindsTheExactStoredNameInAnyPiece) {
  const std::string long_name(27, 'L');
  std::vector<TestUser> users = {{"super"}};
  for (int i = 1; i < 1100; ++i) users.push_back({"u" + std::to_string(i)});
  users[15].name = "";                      // a free slot at the end of the first piece
  users[16].name = long_name;               // the first of the next piece
  users[1040].name = std::string(40, 'F');  // overlong in its field: kept as its first 27
  users[600].name = "abcdefghij";           // alike in its first eight bytes to others looked for
  TempDir dir;
  auto bytes = user_file_bytes("/specs", 1, users);
  // A name field with no terminator at all: its 28 bytes are all 'T'.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(record_at(700) + 24), 28, 'T');
  // Whatever another writer left after a terminator does not count.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(record_at(500) + 24 + 5), 23, 'J');
  write_bytes(dir.file("users"), bytes);

  const struct {
    std::string name;
    std::optional<std::uint32_t> slot;
  } cases[] = {
      {"super", 0},
      {"u1", 1},
      {"u14", 14},
      {long_name, 16},
      {"u1023", 1023},
      {"u1024", 1024},
      {std::string(27, 'F'), 1040},
      {std::string(27, 'T'), 700},
      {"u1099", 1099},
      {"u500", 500},
      {"abcdefghij", 600},
      {"abcdefghik", std::nullopt},
      {"abcdefgh", std::nullopt},
      {"", std::nullopt},                    // names nobody, not the free slot
      {"u", std::nullopt},                   // a prefix of names
      {"u10990", std::nullopt},              // longer than a name
      {std::string(28, 'T'), std::nullopt},  // longer than a name can be stored
      {std::string(40, 'F'), std::nullopt},
      {std::string("u1\\0x", 4), std::nullopt},
      {"nobody", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File file = File::open(system_platform(), dir.file("users"), OpenMode::kRead);
    ASSERT_TRUE(file.seek_to(176));
    const UserLookup lookup = find_user_record(file, c.name);
    EXPECT_FALSE(lookup.failed());
    const std::optional<FoundUser>& found = lookup.found;
    ASSERT_EQ(found.has_value(), c.slot.has_value());
    if (found) EXPECT_EQ(found->slot, *c.slot);

    // The same from the file's start, the header read with the first records.
    File from_start = File::open(system_platform(), dir.file("users"), OpenMode::kRead);
    std::optional<UserFileHeader> header;
    const UserLookup with_header = read_header_and_find(from_start, c.name, header);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tntdir, "/specs");
    ASSERT_EQ(with_header.found.has_value(), c.slot.has_value());
    if (with_header.found) EXPECT_EQ(with_header.found->slot, *c.slot);
  }
}

// The log-in's read: one transfer for the header and super's record; a
// file shorter than a header has no header and nobody in it.
TEST(ReadHeaderAndFind, TheHeaderComesWithTheFirstRecords) {
  TempDir dir;
  const auto whole = user_file_bytes("/specs", 1, {{"super"}, {"guest"}});
  const struct {
    const char* what;
    std::size_t size;
    bool header;
    bool super;
  } cases[] = {
      {"the header and two records", whole.size(), true, true},
      {"the header and half of super's record", 176 + 40, true, false},
      {"the header alone", 176, true, false},
      {"less than a header", 100, false, false},
      {"nothing", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(dir.file("users"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + c.size));
    FaultyPlatform platform;
    File file = File::open(platform, dir.file("users"), OpenMode::kRead);
    std::optional<UserFileHeader> header;
    const UserLookup lookup = read_header_and_find(file, "super", header);
    EXPECT_FALSE(lookup.failed());
    EXPECT_EQ(header.has_value(), c.header);
    EXPECT_EQ(lookup.found.has_value(), c.super);
    EXPECT_LE(platform.read_calls, 1);
  }
  // A read that fails is no header and nobody, and says so.
  write_bytes(dir.file("users"), whole);
  FaultyPlatform platform;
  platform.fail_read_at = 0;
  File file = File::open(platform, dir.file("users"), OpenMode::kRead);
  std::optional<UserFileHeader> header;
  EXPECT_TRUE(read_header_and_find(file, "super", header).failed());
  EXPECT_FALSE(header);
}

}  // namespace
}  // namespace bk::test
