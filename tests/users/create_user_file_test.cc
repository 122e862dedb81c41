/*
 * Checks the job that creates a new user file from the parameters sno, rto, muser, tntdir and an
 * optional directory. The result is a 176-byte header followed by the records of super and guest,
 * 208 bytes each, compared here byte for byte. Other tests cover where the file is put, which
 * parameters are refused before anything is touched, how an existing file is replaced, the message
 * for each failing step, and the access rights of the result.
 */
#include "users/create_user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/faulty_platform.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk {
namespace {

using test::le16;
using test::le32;
using test::text_at;

class CreateUserFileTest : public ::testing::Test {
 protected:
  // The path that the job chose comes back in created_, apart from the status.
  Status create(std::vector<std::string> params) { return create_user_file(platform_, params, created_); }

  test::TempDir dir_;
  std::string path_ = dir_.file("tarnwel3.ini");
  test::FaultyPlatform platform_;
  std::string created_;
};

TEST_F(CreateUserFileTest, WritesHeaderSuperAndGuestByteForByte) {
  platform_.clock = 1234567890;
  ASSERT_TRUE(create({"SN-1", "Acme Ltd", "5", "/srv/tw/specs", dir_.path()}).is_ok());
  EXPECT_EQ(created_, path_);
  const auto b = test::read_bytes(path_);
  // 176 for the header plus 2 * 208 for the records makes 592.
  ASSERT_EQ(b.size(), 592u);

  std::vector<std::uint8_t> header(b.begin(), b.begin() + 176);
  std::vector<std::uint8_t> expected(176, 0);
  // The header order differs from the parameter order: rto at 0, tntdir at 28, sno at 156 and
  // muser as one byte at 172. Whatever the texts do not fill must be zero.
  std::string rto = "Acme Ltd", tntdir = "/srv/tw/specs", sno = "SN-1";
  std::copy(rto.begin(), rto.end(), expected.begin());
  std::copy(tntdir.begin(), tntdir.end(), expected.begin() + 28);
  std::copy(sno.begin(), sno.end(), expected.begin() + 156);
  expected[172] = 5;
  EXPECT_EQ(header, expected);

  struct Expected {
    std::size_t slot;
    const char* name;
    std::uint16_t flags;
  };
  // Both users start without a password, and they differ in slot, name and flags.
  for (const Expected e : {Expected{0, "super", 3}, Expected{1, "guest", 1}}) {
    const std::size_t r = test::record_at(e.slot);
    SCOPED_TRACE(e.name);
    EXPECT_EQ(le32(b, r + 0), 0u);
    EXPECT_EQ(le32(b, r + 4), 1234567890u);
    EXPECT_EQ(le16(b, r + 8), e.flags);
    EXPECT_EQ(le16(b, r + 10), 0);
    EXPECT_EQ(le16(b, r + 12), 0x00FF);
    EXPECT_EQ(le16(b, r + 14), 0);
    EXPECT_EQ(le16(b, r + 16), e.slot);
    EXPECT_EQ(le32(b, r + 18), 0u);
    EXPECT_EQ(b[r + 22], '.');
    EXPECT_EQ(b[r + 23], 0);
    EXPECT_EQ(text_at(b, r + 24, 28), e.name);
    // The empty password is the stream itself: 24 transformed zero bytes.
    std::vector<std::uint8_t> stream(24, 0);
    // The stream depends on the time stamp, so it is built from the same value that the record
    // holds at offset 4.
    test::xor_password_stream(stream.data(), 24, 1234567890u);
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), b.begin() + r + 52));
    EXPECT_EQ(b[r + 76], 0);
    for (std::size_t i = 77; i < 208; ++i) ASSERT_EQ(b[r + i], 0) << i;
  }
}

TEST_F(CreateUserFileTest, PathRules) {
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  ASSERT_TRUE(create({"s", "r", "1", "t"}).is_ok());
  // Without a directory parameter the path is the bare file name, relative to the working
  // directory.
  EXPECT_EQ(created_, "tarnwel3.ini");
  EXPECT_TRUE(test::exists(path_));
  // The separator is always added, even after one.
  ASSERT_EQ(mkdir(dir_.file("d").c_str(), 0755), 0);
  ASSERT_TRUE(create({"s", "r", "1", "t", dir_.file("d/")}).is_ok());
  EXPECT_EQ(created_, dir_.file("d//tarnwel3.ini"));
  EXPECT_TRUE(test::exists(dir_.file("d/tarnwel3.ini")));
  // Leaves the temporary directory before dir_ is destroyed at the end of the test.
  ASSERT_EQ(chdir("/"), 0);
}

TEST(ParseMuser, LowEightBitsOfTheNumber) {
  struct Case {
    const char* text;
    // 300 gives 300 - 256 = 44, and -1 has all eight low bits set, so 255. Leading blanks and a
    // sign are accepted, reading stops at the x, and text without digits gives 0.
    int value;
  } cases[] = {{"abc", 0}, {"300", 44}, {"-1", 255}, {"  +7x", 7}, {"", 0}, {"99999999999999999999", 255}};
  for (const auto& c : cases) EXPECT_EQ(parse_muser(c.text), c.value) << c.text;
}

TEST_F(CreateUserFileTest, BadParametersTouchNothing) {
  test::write_bytes(path_, {1, 2, 3});
  // Three parameters are too few and six too many. The other sets each hold one value that is too
  // long: 16 characters for the 16-byte sno, for example, leave no room for a closing zero.
  const std::vector<std::vector<std::string>> refused = {
      {"s", "r", "1"},
      {"s", "r", "1", "t", dir_.path(), "extra"},
      {std::string(16, 's'), "r", "1", "t", dir_.path()},
      {"s", std::string(28, 'r'), "1", "t", dir_.path()},
      {"s", "r", "1", std::string(128, 't'), dir_.path()},
      {"s", "r", "1", "t", dir_.path() + "/" + std::string(129, 'd')},
  };
  for (const auto& params : refused) {
    Status s = create(params);
    EXPECT_EQ(s.message(), "Bad parms. Use: sno rto muser tntdir [dir]") << params.size();
  }
  // The old content survives, so the parameters are checked before the file is opened for writing.
  EXPECT_EQ(test::read_bytes(path_), (std::vector<std::uint8_t>{1, 2, 3}));
  // The longest values that fit are taken.
  EXPECT_TRUE(create({std::string(15, 's'), std::string(27, 'r'), "1", std::string(127, 't'), dir_.path()}).is_ok());
}

TEST_F(CreateUserFileTest, ReplacesALargerFileWhole) {
  std::vector<test::TestUser> many(50, test::TestUser{"user", "pw"});
  test::write_bytes(path_, test::user_file_bytes("/old", 9, many));
  ASSERT_TRUE(create({"s", "r", "0", "/new", dir_.path()}).is_ok());
  const auto b = test::read_bytes(path_);
  // The size is that of a file with two records, so no record of the fifty old users is left
  // behind the new ones.
  EXPECT_EQ(b.size(), 592u);
  EXPECT_EQ(text_at(b, 28, 128), "/new");
}

TEST_F(CreateUserFileTest, FailuresEndWithTheirMessages) {
  const std::vector<std::string> params = {"s", "r", "1", "t", dir_.path()};
  platform_.fail_create = [](const std::string&) { return true; };
  EXPECT_EQ(create(params).message(), "Error creating initialization file " + path_ + ", fd = -1\n");
  platform_.fail_create = [](const std::string&) { return false; };

  platform_.write_budget = 100;  // the header comes up short
  EXPECT_EQ(create(params).message(), "Error writing initialization file " + path_ + "\n");
  // 276 bytes cover the header and the first 100 of the 208 bytes that a record needs.
  platform_.write_budget = 176 + 100;  // a record comes up short
  EXPECT_EQ(create(params).message(), "Error writing initialization file " + path_ + "\n");
  platform_.write_budget.reset();

  // 384 is 176 + 208, the start of guest's record, so the lock is refused there after super's has
  // been let through.
  platform_.refuse_lock = [](LockKind, std::int64_t offset, std::int64_t) { return offset == 384; };
  EXPECT_EQ(create(params).message(), "Initialization file " + path_ + " is locked by another user\n");
}

TEST_F(CreateUserFileTest, CreateThatCannotBeDoneFailsInARealDirectory) {
  std::string created;
  // Uses the real platform instead of the faulty one: the directory does not exist, and the job
  // does not create it.
  Status s = create_user_file(system_platform(), {"s", "r", "1", "t", dir_.file("missing")}, created);
  EXPECT_EQ(s.message(), "Error creating initialization file " + dir_.file("missing") + "/tarnwel3.ini, fd = -1\n");
}

TEST_F(CreateUserFileTest, SymbolicLinkAtTheUserFilesPlaceIsRefused) {
  // The directory is writable by every workstation: a link planted there
  // must not make -creat truncate what it points to.
  test::write_bytes(dir_.file("precious"), {1, 2, 3});
  ASSERT_EQ(symlink(dir_.file("precious").c_str(), path_.c_str()), 0);
  const Status s = create({"SN", "R", "1", "/t", dir_.path()});
  EXPECT_EQ(s.message(), "Error creating initialization file " + path_ + ", fd = -1\n");
  EXPECT_EQ(test::read_bytes(dir_.file("precious")), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Whoever reads the user file can undo the password transform: no access
// for other accounts, whatever the umask.
TEST_F(CreateUserFileTest, TheUserFileIsForTheOwnerAndTheGroupAlone) {
  const struct {
    mode_t umask;
    // The results follow from asking for 0660 and letting the umask take bits away: 022 leaves
    // 0640, 0 leaves 0660 and 077 leaves 0600.
    mode_t mode;
  } cases[] = {{022, 0640}, {0, 0660}, {077, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    // The mode and the umask apply when a file is created, so the file of the round before has to
    // go first. In the first round there is none, and the result of the call is ignored.
    std::remove(path_.c_str());
    const mode_t saved = ::umask(c.umask);
    // The outcome is kept and asserted after the umask is back, since a failed ASSERT returns at
    // once and would leave the changed umask to later tests.
    const bool created = create({"SN-1", "Acme Ltd", "5", "/srv/tw/specs", dir_.path()}).is_ok();
    ::umask(saved);
    ASSERT_TRUE(created);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

}  // namespace
}  // namespace bk
