/*
 * Pins down how paths are joined, split and given a new extension, and how keywords are compared,
 * by exact results on literal strings; no file needs to exist.
 */
#include "runtime/text/paths.h"

#include <gtest/gtest.h>

#include "runtime/text/keyword.h"

namespace bk {
namespace {

TEST(JoinPath, PutsOneSeparatorBetween) {
  struct Case {
    const char* directory;
    const char* expected;
  } cases[] = {
      {"", "f.ini"},  // the current directory
      {"/usr/bin", "/usr/bin/f.ini"},
      {"/usr/bin/", "/usr/bin/f.ini"},
      {"/", "/f.ini"},
      {"rel", "rel/f.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.directory, "f.ini"), c.expected) << c.directory;
}

// In each row the three parts put together give the path back. The extension starts at the last
// dot of the last component, so "specs/a.b.lib" gives "a.b" and ".lib", while a dot in a directory
// or at the start of the name begins none.
TEST(SplitPath, DirectoryKeepsItsSeparator) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/opt/tw/bkadmin", "/opt/tw/", "bkadmin", ""},
      {"bkadmin", "", "bkadmin", ""},
      {"/bkadmin", "/", "bkadmin", ""},
      {"specs/a.b.lib", "specs/", "a.b", ".lib"},
      {"dir.x/name", "dir.x/", "name", ""},
      {".hidden", "", ".hidden", ""},
  };
  for (const auto& c : cases) {
    const PathParts parts = split_path(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(SetExtension, ReplacesOrAddsTheLastComponentsExtension) {
  EXPECT_EQ(set_extension("lib/conv.lib", "tmp"), "lib/conv.tmp");
  EXPECT_EQ(set_extension("conv", "tmp"), "conv.tmp");
  EXPECT_EQ(set_extension("a.d/conv", "tmp"), "a.d/conv.tmp");
}

// A prefix is no match, whichever side is longer. Order also ignores case: by raw bytes "abc"
// (0x61) would sort after "ABD" (0x41).
TEST(KeywordCompare, IgnoresAsciiLetterCaseOnly) {
  EXPECT_EQ(keyword_compare("-TOOLTECH", "-tooltech"), 0);
  EXPECT_EQ(keyword_compare("date", "DATE"), 0);
  EXPECT_NE(keyword_compare("-tooltec", "-tooltech"), 0);
  EXPECT_NE(keyword_compare("-tooltechx", "-tooltech"), 0);
  EXPECT_LT(keyword_compare("abc", "ABD"), 0);
}

}  // namespace
}  // namespace bk
