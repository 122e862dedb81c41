/*
 * Checks the way from stored bytes to output text: a code page turns a byte into a character,
 * UTF-8 carries that character, and the JSON writers add quotes and escapes. The code page tests
 * also cover the way back from character to byte, and the UTF-8 tests the decoding of input that
 * may be cut short.
 */
#include "runtime/text/code_page.h"

#include <gtest/gtest.h>

#include "runtime/text/json_text.h"

namespace bk {
namespace {

// The round trip holds only if no two bytes of a page share a character. Bytes without a printable
// character need a distinct one too, as 0x81 in cp1252, which maps to U+0081.
TEST(CodePageTest, EachTableRoundTripsItsCharacters) {
  for (const char* name : {"cp437", "cp850", "cp1252", "latin1"}) {
    SCOPED_TRACE(name);
    const CodePage* page = CodePage::named(name);
    ASSERT_NE(page, nullptr);
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t c = page->character(static_cast<std::uint8_t>(byte));
      EXPECT_EQ(page->byte_of(c), byte) << byte;
    }
  }
}

TEST(CodePageTest, KnownCharactersAndNames) {
  const struct {
    const char* page;
    std::uint8_t byte;
    char32_t character;
  } cases[] = {
      {"cp850", 0x82, U'é'},  {"cp850", 0x9B, U'ø'},  {"cp850", 0xD5, U'ı'},  {"cp437", 0x82, U'é'},
      {"cp437", 0xE1, U'ß'},  {"cp437", 0x9B, U'¢'},  {"cp1252", 0x80, U'€'}, {"cp1252", 0xE9, U'é'},
      {"cp1252", 0x81, 0x81}, {"latin1", 0xE9, U'é'}, {"latin1", 0x80, 0x80}, {"cp850", 'A', U'A'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePage::named(c.page)->character(c.byte), c.character) << c.page << " " << int{c.byte};
  }
  // These compare pointers: both spellings must yield the same table object, not just an equal
  // one.
  EXPECT_EQ(CodePage::named("CP850"), CodePage::named("cp850"));
  EXPECT_EQ(CodePage::named("utf-8"), nullptr);
  EXPECT_EQ(CodePage::named("cp850")->byte_of(U'€'), std::nullopt) << "a character the code page lacks";
  EXPECT_EQ(installation_code_page().name(), "cp850") << "the tests run without BKADMIN_CODEPAGE";
}

// A length of 0 means that no character was decoded, and complete then tells why: false asks for
// more bytes, true says that no further byte can mend the sequence. On success length counts the
// bytes used, so "\xC3\xA9x" gives 2 and leaves the x for the next call.
TEST(CodePageTest, Utf8DecodesWellFormedSequencesOnly) {
  const struct {
    std::string bytes;
    char32_t character;
    std::size_t length;
    bool complete;
  } cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9x", U'é', 2, true},
      {"\xE2\x82\xAC", U'€', 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xC3", 0, 0, false},         // cut short: more may come
      {"\xE2\x82", 0, 0, false},     //
      {"\xC0\xAF", 0, 0, true},      // overlong
      {"\xE0\x80\xAF", 0, 0, true},  // overlong
      {"\xED\xA0\x80", 0, 0, true},  // a surrogate
      {"\xE9", 0, 0, false},         // é in latin1 is a lead in UTF-8: more may come
      {"\xFF", 0, 0, true},          // never a lead
      {"\xC3(", 0, 0, true},         // a lead without its continuation
      {"\x80", 0, 0, true},
  };
  for (const auto& c : cases) {
    const Utf8Character got = decode_utf8(c.bytes);
    EXPECT_EQ(got.character, c.character) << c.bytes;
    EXPECT_EQ(got.length, c.length) << c.bytes;
    EXPECT_EQ(got.complete, c.complete) << c.bytes;
  }
  std::string out;
  for (const char32_t c : {U'A', U'é', U'€', char32_t{0x1F600}}) append_utf8(c, out);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(JsonTextTest, TextsAreTheirCharactersAndControlsAreEscaped) {
  const CodePage& cp850 = *CodePage::named("cp850");
  const struct {
    // The bytes are in the code page, not in UTF-8: 0x82 becomes é and leaves as C3 A9. The row
    // with a zero inside needs its explicit length, since a plain literal would end at the zero
    // and test nothing.
    std::string text;
    std::string json;
  } cases[] = {
      {"bob", "\"bob\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
      {"\x1B[2J\x7F", "\"\\u001b[2J\\u007f\""},
      {"Jos\x82", "\"Jos\xC3\xA9\""},        // é in cp850
      {std::string("ab\0cd", 5), "\"ab\""},  // a field ends at its terminator
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_text(c.text, cp850, out);
    EXPECT_EQ(out, c.json) << c.text;
  }
  std::string out;
  append_json_text("\x81", *CodePage::named("latin1"), out);
  EXPECT_EQ(out, "\"\\u0081\"") << "a C1 control is escaped, never sent to a terminal";
  // The writers append to out, so the earlier result has to go first.
  out.clear();
  // C3 A9 is well-formed UTF-8 and stays as it is. The last E9 is a lead with nothing after it, so
  // it is read as cp850, where it is Ú, written C3 9A.
  append_json_path("/srv/caf\xC3\xA9/x\xE9", cp850, out);
  EXPECT_EQ(out, "\"/srv/caf\xC3\xA9/x\xC3\x9A\"") << "UTF-8 kept, a stray byte through the code page";
}

}  // namespace
}  // namespace bk
