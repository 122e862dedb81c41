// A spec directory with a styles file, and visits run on it with failures
// injected through the platform seam.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "styles/run_styles.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"

namespace bk::test {

class StylesTest : public ::testing::Test {
 protected:
  std::string styles_path() const { return dir_.file("styles.twx"); }
  std::string backup_path() const { return dir_.file("styles.bak"); }
  std::string temporary_path() const { return dir_.file("styles.tmp"); }
  void write_styles(const std::vector<TestStyle>& styles, std::uint16_t max_block,
                    BlockLayout layout = BlockLayout::kPacked) {
    write_bytes(styles_path(), styles_file_bytes(styles, max_block, layout));
  }
  // Runs one visit of the menu kind; `action` gets the loaded visit. False
  // when the visit ended before the menu.
  bool visit(const std::function<void(StylesVisit&)>& action) {
    bool ran = false;
    run_styles(platform_, dir_.path(), false, hooks([&](StylesVisit& v) {
                 ran = true;
                 action(v);
               }));
    return ran;
  }
  std::string listing() {
    std::string out;
    StylesHooks h = hooks(nullptr);
    h.print = [&](std::string_view text) { out += text; };
    run_styles(platform_, dir_.path(), true, h);
    return out;
  }
  StylesHooks hooks(std::function<void(StylesVisit&)> menu) {
    return {[this](int error) { errors_.push_back(error); },
            [](std::string_view) { FAIL() << "no listing expected"; }, std::move(menu)};
  }

  TempDir dir_;
  FaultyPlatform platform_;
  std::vector<int> errors_;
};

}  // namespace bk::test
