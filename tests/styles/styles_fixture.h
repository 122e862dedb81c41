// A spec directory with a styles file, and visits run on it with failures
// injected through the platform seam.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "styles/style_listing.h"
#include "styles/styles_visit.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/headless_session.h"
#include "support/temp_dir.h"

namespace bk::test {

class StylesTest : public EditorTest {
 protected:
  std::string styles_path() const { return dir_.file("styles.twx"); }
  std::string backup_path() const { return dir_.file("styles.bak"); }
  void write_styles(const std::vector<TestStyle>& styles, std::uint16_t max_block,
                    BlockLayout layout = BlockLayout::kPacked) {
    write_bytes(styles_path(), styles_file_bytes(styles, max_block, layout));
  }
  // Opens one visit; `action` gets the loaded visit. False when it could
  // not be opened.
  bool visit(const std::function<void(StylesVisit&)>& action) {
    std::optional<StylesVisit> opened = StylesVisit::open(platform_, dir_.path(), reporter());
    if (!opened) return false;
    action(*opened);
    return true;
  }
  std::string listing() {
    std::string out;
    visit([&](StylesVisit& v) { out = list_styles(v.entries); });
    return out;
  }
  ErrorReporter reporter() {
    return [this](int error) { errors_.push_back(error); };
  }
};

}  // namespace bk::test
