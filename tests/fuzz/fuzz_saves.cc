// The writes of the program driven through a platform that fails on
// demand: short writes, a full disk, a failing sync, link or rename, a
// refused kernel copy. Whatever fails, the file is the old one or exactly
// the new one, and nothing is reported as written that was not.
#include <sys/stat.h>

#include "fuzz/fuzz_input.h"
#include "specs/spec_library_visit.h"
#include "styles/styles_visit.h"
#include "support/faulty_platform.h"
#include "users/user_record_writer.h"

namespace bk {
namespace {

void arm(test::FaultyPlatform& platform, fuzz::FuzzInput& input) {
  const std::uint8_t faults = input.byte();
  if (faults & 1) platform.write_budget = input.number(4096);
  if (faults & 2) platform.short_write_at = static_cast<int>(input.number(8));
  platform.fail_sync = (faults & 4) != 0;
  platform.fail_link = (faults & 8) != 0;
  platform.refuse_copy_range = (faults & 16) != 0;
  if (faults & 32) platform.fail_rename = [](const std::string&, const std::string&) { return true; };
}

std::string subdirectory(const char* name) {
  const std::string dir = fuzz::directory().file(name);
  mkdir(dir.c_str(), 0700);
  return dir;
}

// Saves with marks taken from `marks`: the result, or nothing when the file
// does not open.
template <class Visit, class Open, class Mark>
std::optional<bool> save_once(test::FaultyPlatform& platform, fuzz::FuzzInput* faults, Open open, std::uint8_t marks,
                              Mark mark) {
  std::optional<Visit> visit = open(platform);
  if (!visit) return std::nullopt;
  for (std::size_t i = 0; i < visit->entries.size(); ++i) {
    if ((marks >> (i % 8)) & 1) mark(visit->entries[i]);
  }
  if (faults != nullptr) arm(platform, *faults);
  return visit->save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t kind = input.byte() % 3;
  const std::uint8_t marks = input.byte();
  const std::uint8_t fault_bytes[4] = {input.byte(), input.byte(), input.byte(), input.byte()};
  const std::vector<std::uint8_t> bytes = input.rest();
  const std::string clean = subdirectory("clean"), faulty = subdirectory("faulty");

  if (kind == 2) {
    // One record rewritten under its lock.
    const std::string path = faulty + "/tarnwel3.ini";
    test::write_bytes(path, bytes);
    test::FaultyPlatform platform;
    File file = File::open(platform, path, OpenMode::kReadWrite);
    if (!file.is_open() || user_record_count(file.length()) == 0) return 0;
    UserRecordBytes first{};
    if (!file.seek_to(kUserFileHeaderSize) || !file.read_fully(first).whole(first.size())) return 0;
    const std::string name = decode_user_record(first).name;
    fuzz::FuzzInput faults(fault_bytes, sizeof fault_bytes);
    arm(platform, faults);
    const RecordWrite written =
        update_user_record(file, 0, name, [](UserRecord& r) { set_user_password(r, r.name, "new", true, 99); });
    const std::vector<std::uint8_t> now = test::read_bytes(path);
    fuzz::require(now.size() == bytes.size());
    if (written == RecordWrite::kWritten) {
      UserRecordBytes record{};
      std::copy_n(now.begin() + kUserFileHeaderSize, kUserRecordSize, record.begin());
      fuzz::require(clear_password(decode_user_record(record)) == "new");
    } else if (written != RecordWrite::kDamaged) {
      fuzz::require(now == bytes);  // refused, not that user or failed: the old record
    }
    return 0;
  }

  // A table file: the same save once without faults for the reference.
  const bool styles = kind == 0;
  const std::string name = styles ? "/styles.twx" : "/fuzz.lib";
  std::optional<bool> reference, result;
  test::FaultyPlatform plain, platform;
  fuzz::FuzzInput faults(fault_bytes, sizeof fault_bytes);
  test::write_bytes(clean + name, bytes);
  test::write_bytes(faulty + name, bytes);
  if (styles) {
    auto open_in = [](const std::string& dir) {
      return [dir](Platform& p) { return StylesVisit::open(p, dir, [](int) {}); };
    };
    auto mark = [](StyleEntry& e) { e.deleted = true; };
    reference = save_once<StylesVisit>(plain, nullptr, open_in(clean), marks, mark);
    result = save_once<StylesVisit>(platform, &faults, open_in(faulty), marks, mark);
  } else {
    auto open_at = [](const std::string& path) {
      return [path](Platform& p) { return SpecLibraryVisit::open(p, path, [](int) {}); };
    };
    auto mark = [](SpecEntry& e) { e.flags |= kSpecDeleted; };
    reference = save_once<SpecLibraryVisit>(plain, nullptr, open_at(clean + name), marks, mark);
    result = save_once<SpecLibraryVisit>(platform, &faults, open_at(faulty + name), marks, mark);
  }
  fuzz::require(reference.has_value() == result.has_value());
  if (!result) return 0;
  const std::vector<std::uint8_t> now = test::read_bytes(faulty + name);
  if (*result) {
    fuzz::require(*reference && now == test::read_bytes(clean + name));
  } else {
    fuzz::require(now == bytes);
  }
  return 0;
}

}  // namespace bk
