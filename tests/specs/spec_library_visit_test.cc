/*
 * Tests the layer below the editor: opening a specification library, changing its entries in
 * memory and saving it through a temporary file beside it. edit() opens a visit, hands it to the
 * test's action and ends it on return, while error codes from both the open and the saves gather
 * in errors_. A deleted entry is only marked; it stays in the visit and can be restored, and a
 * save leaves it out of the file. Damage that makes the directory unreadable stops the open, while
 * an entry that points to missing data shows up only at the save.
 */
#include "specs/spec_library_visit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

class SpecLibraryTest : public ::testing::Test {
 protected:
  void write_three() {
    write_bytes(library_, spec_library_bytes(three_specs(), kThreeSpecsLargest, BlockLayout::kScattered));
  }
  // What a save of write_three() with BETA deleted must produce.
  std::vector<std::uint8_t> saved_without_beta() {
    return saved_library(without(three_specs(), "BETA"), kThreeSpecsLargest);
  }
  // Opens the library; `action` gets the open visit. False when it could
  // not be opened.
  bool edit(const std::function<void(SpecLibraryVisit&)>& action) {
    // The callback is used by later saves as well as by the open, so errors_ must outlive the
    // visit. A false return means that action never ran; an ASSERT that fails inside action leaves
    // only the action, and edit() still returns true.
    std::optional<SpecLibraryVisit> visit =
        SpecLibraryVisit::open(platform_, library_, [this](int e) { errors_.push_back(e); });
    if (!visit) return false;
    action(*visit);
    return true;
  }

  TempDir dir_;
  // Declared after dir_, since both paths are made from it during construction.
  std::string library_ = dir_.file("conv.lib");
  std::string temporary_ = dir_.file("conv.tmp");
  FaultyPlatform platform_;
  std::vector<int> errors_;
};

// Only the last extension is replaced, so conv.v2.lib keeps its .v2; a name without an extension
// gets .tmp added.
TEST_F(SpecLibraryTest, TemporaryNameLiesBesideTheLibrary) {
  EXPECT_EQ(spec_temporary_name("conv.lib"), "conv.tmp");
  EXPECT_EQ(spec_temporary_name("sub/conv.v2.lib"), "sub/conv.v2.tmp");
  EXPECT_EQ(spec_temporary_name("noext"), "noext.tmp");
}

TEST_F(SpecLibraryTest, LoadsTheDirectoryAndSavesItCompacted) {
  write_three();
  ASSERT_TRUE(edit([](SpecLibraryVisit& e) {
    ASSERT_EQ(e.entries.size(), 3u);
    EXPECT_EQ(e.entries[0].name, "ALPHA");
    EXPECT_EQ(e.entries[0].flags, 0x0001);  // bits 0 to 2 only
    EXPECT_EQ(e.entries[2].flags, 0x0004);
    EXPECT_EQ(e.entries[2].data_length, 250);
    e.entries[1].flags |= kSpecDeleted;
    ASSERT_TRUE(e.save());
  }));
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(read_bytes(library_), saved_without_beta());
  EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{}) << "no scratch file is left";
  using Line = std::pair<ChangeTrail, std::string>;
  // One successful save leaves exactly one line in the trail.
  EXPECT_EQ(platform_.trail_lines, std::vector<Line>{Line(ChangeTrail::kDataFiles, "library saved: " + library_)});
}

TEST_F(SpecLibraryTest, DeletedThenRestoredSpecificationComesBackFromTheSource) {
  write_three();
  edit([](SpecLibraryVisit& e) {
    e.entries[1].flags |= kSpecDeleted;
    ASSERT_TRUE(e.save());
    // The complement is computed as an int, so the cast brings the mask back to the 16 bits of
    // flags. Only the deleted bit is cleared, and BETA's own 0x0002 is still there in the saved
    // file.
    e.entries[1].flags &= static_cast<std::uint16_t>(~kSpecDeleted);
    e.entries[1].name = "RENAMED";
    ASSERT_TRUE(e.save());
  });
  EXPECT_EQ(read_bytes(library_), spec_library_bytes({{"ALPHA", 0x0001, pattern(100, 1)},
                                                      {"RENAMED", 0x0002, pattern(7, 2)},
                                                      {"GAMMA", 0x0004, pattern(250, 3)}},
                                                     4000));
}

TEST_F(SpecLibraryTest, AllDeletedSavesAHeaderOnly) {
  write_three();
  edit([](SpecLibraryVisit& e) {
    for (auto& entry : e.entries) entry.flags |= kSpecDeleted;
    ASSERT_TRUE(e.save());
  });
  // Little-endian header of 8 bytes: a count of 0, the largest length 0x0FA0 = 4000, kept although
  // no specification is left, and the directory offset 8, right behind the header.
  EXPECT_EQ(read_bytes(library_), (std::vector<std::uint8_t>{0, 0, 0xA0, 0x0F, 8, 0, 0, 0}));
}

TEST_F(SpecLibraryTest, OpeningFailures) {
  EXPECT_FALSE(edit([](SpecLibraryVisit&) {}));
  // Three bytes are too few for the 8-byte header. That is reported as a library without
  // specifications, unlike the missing file before it.
  write_bytes(library_, {1, 0, 0});
  EXPECT_FALSE(edit([](SpecLibraryVisit&) {}));
  EXPECT_EQ(errors_, (std::vector<int>{kErrorOpenLibrary, kErrorNoSpecifications}));
  errors_.clear();
  // A directory cut short opens no menu and is reported as damaged.
  auto bytes = spec_library_bytes({{"A", 0, pattern(3, 1)}, {"B", 0, pattern(3, 2)}}, 3);
  // The directory comes last in the packed layout, so dropping one byte cuts its second entry
  // short.
  bytes.resize(bytes.size() - 1);
  write_bytes(library_, bytes);
  write_bytes(temporary_, {9});
  EXPECT_FALSE(edit([](SpecLibraryVisit&) {}));
  EXPECT_EQ(errors_, std::vector<int>{kErrorDamagedFile});
  EXPECT_EQ(read_bytes(library_), bytes);
  EXPECT_TRUE(exists(temporary_)) << "opening removes nothing: a save of it may be running";
}

// Each case damages one field of a sound library of 105 bytes: 8 of header, 25 of data and two
// directory entries of 36. A count of 3 would need 108 directory bytes where 72 remain; b[6] moves
// the directory from 33 to 65569; b[71] moves TWO's data from 28 to 65564. Lowering the largest
// length from 20 to 1 hinders neither the open nor the save.
TEST_F(SpecLibraryTest, HostileLibrariesFailCleanly) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool opens;
    int save_error;
  };
  // Packed layout: header, 20 + 5 data bytes from offset 8, directory at 33.
  const Case cases[] = {
      {"count larger than the directory", [](auto& b) { b[0] = 3; }, false, 0},
      {"directory past the end", [](auto& b) { b[6] = 1; }, false, 0},
      {"data past the end", [](auto& b) { b[33 + 36 + 2] = 1; }, true, 7},
      {"data longer than the largest length", [](auto& b) { b[2] = 1, b[3] = 0; }, true, 0},
      {"name without a terminator", [](auto& b) { std::fill_n(b.begin() + 33 + 8, 28, 'N'); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = spec_library_bytes({{"ONE", 0, pattern(20, 1)}, {"TWO", 0, pattern(5, 2)}}, 20);
    c.damage(bytes);
    write_bytes(library_, bytes);
    errors_.clear();
    const bool opened = edit([&](SpecLibraryVisit& e) {
      EXPECT_EQ(e.save(), c.save_error == 0);
      // The name field has 28 bytes. With no terminator in it, at most 27 characters are taken and
      // the entry stays usable.
      for (const auto& entry : e.entries) EXPECT_LE(entry.name.size(), 27u);
    });
    EXPECT_EQ(opened, c.opens);
    // A table that ends before its count is reported as damaged.
    const std::vector<int> expected = !c.opens            ? std::vector<int>{kErrorDamagedFile}
                                      : c.save_error == 0 ? std::vector<int>{}
                                                          : std::vector<int>{c.save_error};
    EXPECT_EQ(errors_, expected);
    // A refused open or a failed save must leave the library byte for byte as it was.
    if (!opened || c.save_error != 0) {
      EXPECT_EQ(read_bytes(library_), bytes);
    } else {
      const auto now = read_bytes(library_);
      EXPECT_EQ(now.size(), 8u + 25 + 72);  // both blocks whole, directory after them
      EXPECT_TRUE(std::equal(now.begin() + 8, now.begin() + 28, pattern(20, 1).begin()));
    }
  }
}

TEST_F(SpecLibraryTest, LibraryThatIsNoRegularFileCannotBeOpened) {
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so an open
  // that waited would hang the test.
  ASSERT_EQ(mkfifo(library_.c_str(), 0644), 0);
  EXPECT_FALSE(edit([](SpecLibraryVisit&) {}));
  // mkdir() fails on a name that exists, so the FIFO has to go first.
  std::remove(library_.c_str());
  ASSERT_EQ(mkdir(library_.c_str(), 0755), 0);
  EXPECT_FALSE(edit([](SpecLibraryVisit&) {}));
  EXPECT_EQ(errors_, (std::vector<int>{kErrorOpenLibrary, kErrorOpenLibrary}));
}

TEST_F(SpecLibraryTest, LibraryNamedLikeItsTemporaryFileIsRefusedAndKept) {
  const std::string keep = dir_.file("keep.tmp");
  const auto bytes = spec_library_bytes({{"A", 0, pattern(3, 1)}}, 3);
  write_bytes(keep, bytes);
  // The temporary name of keep.tmp is keep.tmp itself, so a save would write over the very library
  // it reads from. edit() works on library_ only, hence the direct call.
  EXPECT_FALSE(SpecLibraryVisit::open(platform_, keep, [this](int e) { errors_.push_back(e); }));
  EXPECT_EQ(errors_, std::vector<int>{kErrorOpenLibrary});
  EXPECT_EQ(read_bytes(keep), bytes) << "never deleted as a leftover";
}

}  // namespace
}  // namespace bk::test
