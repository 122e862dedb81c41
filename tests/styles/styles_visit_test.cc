/*
 * Works on StylesVisit directly: a test writes a styles file, opens a visit on it, changes the
 * loaded entries, saves, and compares the file and its backup with bytes built independently of
 * the program. Failures are set on platform_ before the call that is to meet them, and reported
 * error numbers collect in errors_, which loops clear for each case. An ASSERT inside a visit's
 * action leaves only that action, so the checks after the visit still run.
 */
#include "styles/styles_fixture.h"
#include "ui/error_help.h"

#include <sys/stat.h>

namespace bk::test {
namespace {

// The four styles start scattered and with flag bits that a save drops, so the saved file cannot
// equal the first one. Beta is entry 1 of the table.
class StylesVisitTest : public StylesTest {
 protected:
  void write_four() { write_styles(four_styles(), kFourStylesMaxBlock, BlockLayout::kScattered); }
  std::vector<std::uint8_t> saved_four_with_beta_deleted() {
    return saved_styles(without(four_styles(), "Beta"), kFourStylesMaxBlock);
  }
};

TEST_F(StylesVisitTest, LoadsTheFieldsOfEveryRecord) {
  write_four();
  // The result of visit() is asserted because the checks inside would silently not run if the file
  // failed to open.
  ASSERT_TRUE(visit([](StylesVisit& v) {
    ASSERT_EQ(v.entries.size(), 4u);
    const StyleEntry& a = v.entries[0];
    EXPECT_EQ(a.name, "Alpha");
    EXPECT_EQ(a.type, 12);
    EXPECT_EQ(a.category, 2);
    EXPECT_EQ(a.style_flags, 1);  // only the autostyle bit is read
    EXPECT_EQ(a.min_length, 3);
    EXPECT_EQ(a.max_length, 9);
    EXPECT_EQ(a.block_length, 5);
    // The same fill byte must turn up in separate uninterpreted fields; they are carried along so
    // that a save can write them back.
    EXPECT_EQ(a.extra_a[4], 0xA1);
    EXPECT_EQ(a.extra_d, 0xA1);
    EXPECT_EQ(v.entries[1].min_length, -1);
    // The largest type that fits in 12 bits, next to a category that must not be mixed into it.
    EXPECT_EQ(v.entries[2].type, 4095);
    EXPECT_EQ(v.entries[2].category, 6);
    EXPECT_FALSE(v.entries[3].deleted);
  }));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(StylesVisitTest, SavePacksKeptBlocksInTableOrder) {
  write_four();
  const auto original = read_bytes(styles_path());
  visit([](StylesVisit& v) {
    v.entries[1].deleted = true;
    // Set by hand, as the visit was changed without the editor, so that the check below shows
    // save() clearing it.
    v.unsaved = true;
    ASSERT_TRUE(v.save());
    EXPECT_FALSE(v.unsaved);
  });
  EXPECT_EQ(read_bytes(styles_path()), saved_four_with_beta_deleted());
  EXPECT_EQ(read_bytes(backup_path()), original);
  EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{}) << "no scratch file is left";
  using Line = std::pair<ChangeTrail, std::string>;
  // Exactly one line for the one save, naming the file.
  EXPECT_EQ(platform_.trail_lines,
            std::vector<Line>{Line(ChangeTrail::kDataFiles, "styles file saved: " + styles_path())});
}

// A table longer than the piece its records are written in (about 1 MiB,
// 18 724 records): every record lands whole and in order, its fields its
// own, nothing of the record before it.
TEST_F(StylesVisitTest, ALargeTableIsSavedWholeAcrossThePiecesOfItsRecords) {
  std::vector<TestStyle> styles;
  for (int i = 0; i < 40000; ++i) {
    // Every third record has a short name and zero fill between records with long names and 0xEE
    // fill, so bytes left over from a neighbour would show.
    styles.push_back({.name = i % 3 == 0 ? "S" + std::to_string(i) : "Style number " + std::to_string(i),
                      .type = static_cast<std::uint16_t>(i % 4096),
                      .category = static_cast<std::uint16_t>(i % 16),
                      .min_length = static_cast<std::int8_t>(i % 100),
                      .max_length = static_cast<std::int8_t>(i % 7),
                      .block = pattern(static_cast<std::size_t>(i % 5), static_cast<std::uint8_t>(i)),
                      .extra = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 0xEE)});
  }
  write_styles(styles, 4, BlockLayout::kScattered);
  visit([](StylesVisit& v) {
    // 20000 lies past the first 18 724 records, so the gap falls in the second piece. The 39 999
    // records left still need three: 2 x 18 724 = 37 448.
    v.entries[20000].deleted = true;
    ASSERT_TRUE(v.save());
  });
  EXPECT_EQ(read_bytes(styles_path()), saved_styles(without(styles, "Style number 20000"), 4));
}

TEST_F(StylesVisitTest, TypeAboveTwelveBitsKeepsOnlyItsLowBits) {
  write_styles({{"T", 5, 3}}, 0);
  visit([](StylesVisit& v) {
    // 0x1ABC has bit 12 set. The save keeps 0xABC, and the extra bit must not reach the category,
    // which stays 3.
    v.entries[0].type = 0x1ABC;
    ASSERT_TRUE(v.save());
  });
  EXPECT_EQ(read_bytes(styles_path()), styles_file_bytes({{"T", 0xABC, 3}}, 0));
}

// The opened file is scattered and the first save is packed, so blocks lie at different offsets in
// the two. The second save must go on reading from the opened file, even though another now has
// its name.
TEST_F(StylesVisitTest, TwoSavesInOneVisitBothCopyFromTheOpenedFile) {
  write_four();
  visit([](StylesVisit& v) {
    v.entries[1].deleted = true;
    ASSERT_TRUE(v.save());
    v.entries[1].deleted = false;  // back again: its block comes from the source
    v.entries[0].name = "First";
    ASSERT_TRUE(v.save());
  });
  // The backup holds what the latest save replaced: here the result of the first save, not the
  // file the visit opened.
  EXPECT_EQ(read_bytes(backup_path()), saved_four_with_beta_deleted());
  std::vector<TestStyle> renamed = four_styles();
  renamed[0].name = "First";
  EXPECT_EQ(read_bytes(styles_path()), saved_styles(renamed, kFourStylesMaxBlock));
}

TEST_F(StylesVisitTest, BackupIsACopyWhereLinksAreRefused) {
  write_four();
  const auto original = read_bytes(styles_path());
  // With links refused the backup has to be made by copying the bytes.
  platform_.fail_link = true;
  visit([](StylesVisit& v) { ASSERT_TRUE(v.save()); });
  EXPECT_EQ(read_bytes(backup_path()), original);
}

TEST_F(StylesVisitTest, BackupThatCannotBeMadeLeavesTheOldOneAndTheSaveGoesOn) {
  const std::vector<std::uint8_t> old_backup = {0xB, 0xA, 0xC};
  const auto saved = saved_four_with_beta_deleted();
  // Without links the backup is a copy, the second scratch file that the
  // save creates (after the new styles file).
  const auto second_scratch_file_fails = [](FaultyPlatform& p) {
    // The counter lives in the lambda and starts at 0 each time the fault is armed. The first .tmp
    // file, the new styles file, is created; the second, the backup copy, fails.
    p.fail_create = [count = 0](const std::string& path) mutable { return path.ends_with(".tmp") && ++count == 2; };
  };
  // The 0 in each fault means that no error is expected. The disk limit leaves room for the whole
  // new styles file and 100 bytes more, so it runs out partway through the backup.
  const Fault faults[] = {
      {"copy cannot be created", second_scratch_file_fails, 0},
      {"disk full in the copy", disk_full_after(static_cast<std::int64_t>(saved.size()) + 100), 0},
      {"rename to the backup's name",
       [&](FaultyPlatform& p) {
         p.fail_rename = [&](const std::string&, const std::string& to) { return to == backup_path(); };
       },
       0},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    write_four();
    write_bytes(backup_path(), old_backup);
    // A new platform clears the fault of the round before. Links are refused again before the next
    // fault is armed, since these faults strike the copy.
    platform_ = FaultyPlatform();
    platform_.fail_link = true;
    fault.arm(platform_);
    errors_.clear();
    EXPECT_TRUE(visit([](StylesVisit& v) {
      v.entries[1].deleted = true;
      EXPECT_TRUE(v.save());
    }));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(read_bytes(styles_path()), saved);
    EXPECT_EQ(read_bytes(backup_path()), old_backup);
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{}) << "no partial backup is left";
  }
}

TEST_F(StylesVisitTest, MissingOrTooShortFileBecomesAnEmptyOne) {
  // A header alone: the table at offset 8, right behind the header, then a count of 0 and a
  // largest block of 0, all low byte first.
  const std::vector<std::uint8_t> empty = {8, 0, 0, 0, 0, 0, 0, 0};
  // -1 stands for no file, 0 for an empty one, and 7 is one byte short of the header.
  for (int length : {-1, 0, 7}) {
    SCOPED_TRACE(length);
    std::remove(styles_path().c_str());
    if (length >= 0) write_bytes(styles_path(), std::vector<std::uint8_t>(static_cast<std::size_t>(length), 9));
    errors_.clear();
    // The visit that writes the empty file still fails and reports the error; only the next one
    // opens.
    EXPECT_FALSE(visit([](StylesVisit&) {}));
    EXPECT_EQ(errors_, std::vector<int>{kErrorStylesFile});
    EXPECT_EQ(read_bytes(styles_path()), empty);
    EXPECT_FALSE(exists(backup_path()));
  }
  // The next visit loads the empty table and runs the menu.
  errors_.clear();
  EXPECT_TRUE(visit([](StylesVisit& v) { EXPECT_TRUE(v.entries.empty()); }));
  EXPECT_TRUE(errors_.empty());
}

// The header names the spec directory, and any workstation can rewrite it:
// the empty file is made only where the user file's owner or group could
// make it, for the visit and for the listing alike.
TEST_F(StylesVisitTest, TheEmptyFileIsMadeOnlyWhereTheInstallationsAccountsCouldWrite) {
  struct stat here {};
  ASSERT_EQ(stat(dir_.path().c_str(), &here), 0);
  FileInfo ours;
  ours.owner = here.st_uid;
  // Another group leaves ownership as the sole reason why `ours` may write. With mode 0755,
  // `theirs` has neither the owner nor the group and may not.
  ours.group = here.st_gid + 1;  // the directory is its owner's to write
  FileInfo theirs;
  theirs.owner = here.st_uid + 1;
  theirs.group = here.st_gid + 1;
  ::chmod(dir_.path().c_str(), 0755);
  const std::vector<std::uint8_t> empty = {8, 0, 0, 0, 0, 0, 0, 0};
  for (const bool listing : {false, true}) {
    SCOPED_TRACE(listing ? "-stlist" : "STYLES");
    // The two ways in end differently although both report the error: the listing returns an ok
    // status, the visit does not open.
    const auto open = [&](const FileInfo& user_file) {
      if (listing) {
        EXPECT_TRUE(list_styles_file(
                        platform_, dir_.path(), reporter(), [](std::string_view) {}, ListingForm::kText, user_file)
                        .is_ok());
      } else {
        EXPECT_FALSE(StylesVisit::open(platform_, dir_.path(), reporter(), user_file));
      }
    };
    // Three bytes are too few for a header, so the file is one that would be replaced by an empty
    // one where that is allowed.
    write_bytes(styles_path(), {1, 2, 3});
    write_bytes(dir_.file("styles.twx.a1b2c3.tmp"), {4});
    errors_.clear();
    // The refused account goes first, as the allowed one changes the directory. Refusal has to
    // leave everything alone: no lock file, no new styles file, no clearing of scratch files.
    open(theirs);
    EXPECT_EQ(errors_, std::vector<int>{kErrorStylesFile});
    EXPECT_EQ(read_bytes(styles_path()), (std::vector<std::uint8_t>{1, 2, 3})) << "left as it was";
    EXPECT_FALSE(exists(dir_.file("styles.twx.lck")));
    EXPECT_TRUE(exists(dir_.file("styles.twx.a1b2c3.tmp")));
    errors_.clear();
    open(ours);
    EXPECT_EQ(errors_, std::vector<int>{kErrorStylesFile});
    EXPECT_EQ(read_bytes(styles_path()), empty);
    EXPECT_FALSE(exists(dir_.file("styles.twx.a1b2c3.tmp"))) << "a leftover of a save that ended early";
    // Without this a lock file from the first round would fail the check for its absence in the
    // second.
    std::remove(dir_.file("styles.twx.lck").c_str());
  }
}

TEST_F(StylesVisitTest, FileThatCannotBeOpenedIsOnlyReported) {
  write_four();
  const auto original = read_bytes(styles_path());
  platform_.fail_open = [&](const std::string& path) { return path == styles_path(); };
  // No access is error 1; a drive that fails the open is a read error,
  // never a missing file.
  for (const auto& [error, shown] : {std::pair{EACCES, 1}, {EIO, kErrorReadFile}, {ESTALE, kErrorReadFile}}) {
    SCOPED_TRACE(error);
    errors_.clear();
    platform_.open_error = error;
    EXPECT_FALSE(visit([](StylesVisit&) {}));
    std::string listed;
    const Status status =
        list_styles_file(platform_, dir_.path(), reporter(), [&](std::string_view text) { listed += text; });
    // The menus show the error; the listing reports the Part's, and ends
    // with a read error as its status.
    EXPECT_EQ(errors_,
              (shown == 1 ? std::vector<int>{kErrorStylesFile, kErrorStylesFile} : std::vector<int>{kErrorReadFile}));
    EXPECT_EQ(status.is_ok(), shown == 1) << status.message();
    EXPECT_EQ(listed, "");
    // A file that is there but cannot be opened must not be treated as missing and replaced by an
    // empty one.
    EXPECT_EQ(read_bytes(styles_path()), original);
  }
}

TEST_F(StylesVisitTest, HostileFilesLoadSafelyOrFailCleanly) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool loads;
    int save_error;  // 0: the save succeeds
  };
  // Undamaged, the file is an 8-byte header, 40 + 9 bytes of blocks and two records of 56, 169
  // bytes in all. Bytes 0 to 3 place the table, 4 and 5 hold the count, 6 and 7 the largest block.
  // A count of 5 needs 280 bytes where 112 are left. The block case raises the top byte of the
  // first record's offset, which is noticed only when the save reads the block.
  const Case cases[] = {
      {"count larger than the records", [](auto& b) { b[4] = 5; }, false, 0},
      {"count of 65535", [](auto& b) { b[4] = 0xFF, b[5] = 0xFF; }, false, 0},
      {"records past the end", [](auto& b) { b[3] = 0x7F; }, false, 0},
      {"block past the end", [](auto& b) { b[b.size() - 56 * 2 + 3] = 0x40; }, true, 8},
      {"block longer than the largest", [](auto& b) { b[6] = 1, b[7] = 0; }, true, 0},
      {"name without a terminator", [](auto& b) { std::fill_n(b.end() - 56 + 25, 25, 'N'); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = styles_file_bytes({{.name = "One", .type = 1, .category = 1, .block = pattern(40, 1)},
                                    {.name = "Two", .type = 2, .category = 2, .block = pattern(9, 2)}},
                                   40);
    c.damage(bytes);
    write_bytes(styles_path(), bytes);
    errors_.clear();
    const bool loaded = visit([&](StylesVisit& v) {
      EXPECT_EQ(v.save(), c.save_error == 0);
      // The name field has 25 bytes, so without a terminator the loader has to stop at 24
      // characters and not run on into the next field.
      for (const auto& e : v.entries) EXPECT_LE(e.name.size(), 24u);
    });
    EXPECT_EQ(loaded, c.loads);
    // A table that ends before its count is reported as damaged.
    const std::vector<int> expected = !c.loads            ? std::vector<int>{kErrorDamagedFile}
                                      : c.save_error == 0 ? std::vector<int>{}
                                                          : std::vector<int>{c.save_error};
    EXPECT_EQ(errors_, expected);
    // A damaged table is reported but not replaced by an empty file, and a failed save leaves the
    // damaged bytes as they were.
    if (!loaded || c.save_error != 0) {
      EXPECT_EQ(read_bytes(styles_path()), bytes);
    }
  }
  // The long block was copied whole, the long name cut to what the table holds.
  auto bytes = styles_file_bytes({{std::string(30, 'N'), 1, 1, 0, 0, 0, pattern(40, 1)}}, 1);
  // The header claims a largest block of 1 while the record has 40 bytes. The save goes by the
  // record and writes the claim back as it found it.
  write_bytes(styles_path(), bytes);
  visit([](StylesVisit& v) { ASSERT_TRUE(v.save()); });
  EXPECT_EQ(read_bytes(styles_path()), styles_file_bytes({{std::string(24, 'N'), 1, 1, 0, 0, 0, pattern(40, 1)}}, 1));
}

TEST_F(StylesVisitTest, StylesFileThatIsNoRegularFileIsOnlyReported) {
  // A FIFO in its place would make the open wait for ever.
  ASSERT_EQ(mkfifo(styles_path().c_str(), 0644), 0);
  EXPECT_FALSE(visit([](StylesVisit&) {}));
  EXPECT_EQ(errors_, std::vector<int>{kErrorStylesFile});
  struct stat info;
  // lstat looks at the entry itself, so the check shows that the FIFO was neither replaced nor
  // removed.
  ASSERT_EQ(lstat(styles_path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
}

}  // namespace
}  // namespace bk::test
