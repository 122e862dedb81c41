// The listing of -ulist over a file of many users: read in pieces, it
// must still list every user once, in slot order, exactly as one line per
// record would, whatever falls on the edge between two pieces.
#include <algorithm>
#include <ctime>

#include "support/faulty_platform.h"
#include "users/user_editor_fixture.h"
#include "users/user_file_reader.h"
#include "users/user_listing.h"

namespace bk::test {
namespace {

class UserListingTest : public UserEditorTest {};

std::string utc(std::uint32_t seconds) {
  const std::time_t t = seconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return text;
}

// The piece a scan reads here: larger on a file system without a disk of
// its own (a network drive, tmpfs) than on a local disk.
std::size_t piece_here(const std::string& path) {
  write_bytes(path, user_file_bytes("/tmp", 1, {{"super"}}));
  UserFile user_file(system_platform(), path);
  const File file = user_file.open(OpenMode::kRead);
  return records_per_piece(file);
}

TEST_F(UserListingTest, ManyUsersAcrossPiecesAreEachListedOnceInSlotOrder) {
  // Two and a half pieces: the pieces end inside runs of free slots, of
  // users logged in, and of names that need escaping.
  const auto edge = static_cast<std::uint32_t>(piece_here(path_));
  std::vector<TestUser> users = {{"super", "root"}, {"guest"}};
  std::string expected = "super\tsuper\tset\t-\t-\nguest\tguest\tnone\t-\t-\n";
  for (std::uint32_t slot = 2; slot < edge * 5 / 2; ++slot) {
    if (slot % 7 == 0 || (slot >= edge - 4 && slot < edge + 6)) {
      users.push_back({"", "", 0, 0});  // a free slot
      continue;
    }
    TestUser user{"u" + std::to_string(slot) + (slot % 5 == 0 ? "\t" : ""), slot % 3 == 0 ? "pw" : ""};
    std::string line = "u" + std::to_string(slot) + (slot % 5 == 0 ? "\\t" : "") + "\tuser\t" +
                       (slot % 3 == 0 ? "set" : "none") + "\t";
    if (slot % 2 == 0) {
      user.login_time = 700000000 + slot * 61;
      user.login_file = slot % 4 == 0 ? "W:\\L" + std::to_string(slot) : "";
      line += utc(user.login_time) + "\t" + (slot % 4 == 0 ? "W:\\\\L" + std::to_string(slot) : "-");
    } else {
      line += "-\t-";
    }
    users.push_back(user);
    expected += line + "\n";
  }
  write_users(users);
  UserFile user_file(system_platform(), path_);
  std::string listing;
  int pieces = 0;
  ASSERT_TRUE(list_users(user_file, [&](std::string_view text) {
                ++pieces;
                listing += text;
              }).is_ok());
  EXPECT_EQ(listing, expected);
  EXPECT_GE(pieces, 3) << "written as it is read, not held whole";
}

TEST_F(UserListingTest, ALockTakenBetweenPiecesEndsTheListingAfterTheLinesSoFar) {
  std::vector<TestUser> users = {{"super"}};
  const auto piece = static_cast<int>(piece_here(path_));
  for (int i = 1; i < piece + 1000; ++i) users.push_back({"u" + std::to_string(i)});
  write_users(users);
  // The second piece's lock is refused, as when a workstation took it
  // between two pieces.
  FaultyPlatform platform;
  int locks = 0;
  platform.refuse_lock = [&](LockKind, std::int64_t, std::int64_t) { return ++locks == 2; };
  UserFile user_file(platform, path_);
  std::string listing;
  const Status status = list_users(user_file, [&](std::string_view text) { listing += text; });
  EXPECT_FALSE(status.is_ok());
  EXPECT_EQ(status.message(), "User file busy");
  // Exactly the first piece's users, each whole.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), piece);
  const std::string last = "u" + std::to_string(piece - 1) + "\t";
  EXPECT_EQ(listing.substr(listing.rfind(last)), last + "user\tnone\t-\t-\n");
}

TEST_F(UserListingTest, AnUnterminatedLogInFileIsListedAsEveryReaderKeepsIt) {
  // 128 bytes and no terminator: the log out removes the first 127, so the
  // listing names those.
  write_users({{"super"}, {"bob", "", 1, 1, 794567102}});
  auto bytes = file();
  std::fill_n(bytes.begin() + static_cast<long>(record_at(1) + 80), 128, std::uint8_t{'f'});
  write_bytes(path_, bytes);
  UserFile user_file(system_platform(), path_);
  std::string listing;
  ASSERT_TRUE(list_users(user_file, [&](std::string_view text) { listing += text; }).is_ok());
  EXPECT_EQ(listing.substr(listing.find("bob")),
            "bob\tuser\tnone\t" + utc(794567102) + "\t" + std::string(127, 'f') + "\n");
}

}  // namespace
}  // namespace bk::test
