/*
 * Checks that typed text is read in the locale's encoding and turned into the bytes of a chosen
 * code page, and how the message for a character outside that page reads. Under the C locale the
 * bytes pass through unchanged.
 */
#include "runtime/text/typed_text.h"

#include <gtest/gtest.h>

namespace bk {
namespace {

TEST(TypedText, TheLocalesCharactersBecomeTheCodePagesBytes) {
  const TypedText utf8("C.UTF-8");
  const TypedText c_locale("C");
  const struct {
    // A reference, so both TypedText objects must outlive the table.
    const TypedText& from;
    const char* code_page;
    std::string given;
    // nullopt means that the whole text is refused: "Jos\xC3" does not come back as "Jos".
    std::optional<std::string> bytes;
  } cases[] = {
      {utf8, "cp850", "Jos\xC3\xA9", "Jos\x82"},
      {utf8, "latin1", "Jos\xC3\xA9", "Jos\xE9"},
      {utf8, "cp437",
       "\xC3\xBC"
       "ber",
       "\x81"
       "ber"},
      {utf8, "cp1252", "\xE2\x82\xAC", "\x80"},
      {utf8, "cp850", "plain ascii", "plain ascii"},
      {utf8, "cp850", "\xE2\x82\xAC", std::nullopt},  // no euro sign in cp850
      {utf8, "latin1", "\xE2\x82\xAC", std::nullopt},
      {utf8, "cp850", "Jos\xC3", std::nullopt},                         // a character cut short
      {utf8, "cp850", "\xA9", std::nullopt},                            // no UTF-8 at all
      {utf8, "cp850", std::string("a\0b", 3), std::string("a\0b", 3)},  // for the password rules to refuse
      {c_locale, "cp850", "Jos\xC3\xA9", "Jos\xC3\xA9"},                // bytes as they come
      {c_locale, "cp850", "\xE2\x82\xAC", "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page + std::string(" ") + c.given);
    // The result of named() is dereferenced unchecked, so each row needs a code page name that it
    // knows.
    EXPECT_EQ(c.from.to_code_page(c.given, *CodePage::named(c.code_page)), c.bytes);
  }
}

TEST(TypedText, TheMessageNamesTheCodePage) {
  // The text is given with its escape already spelled out, and appears in the message as it is.
  EXPECT_EQ(not_in_code_page_message(*CodePage::named("cp850"), "Jos\\xE2"),
            "Character not in code page CP850: Jos\\xE2");
  EXPECT_EQ(not_in_code_page_message(*CodePage::named("latin1"), "x"), "Character not in code page LATIN1: x");
}

}  // namespace
}  // namespace bk
