/*
 * Pins the byte layout of the user file by encoding records and headers whose fields hold distinct
 * values, then reading the raw bytes back at fixed offsets. Decoding is checked mostly by encoding
 * the result again, so a field dropped on the way in shows up as a changed byte. The last test
 * ties the two layouts together: a 176-byte header followed by 208-byte records.
 */
#include "users/user_file_format.h"

#include <gtest/gtest.h>

#include "support/user_file_bytes.h"

namespace bk {
namespace {

using test::le16;
using test::le32;
using test::text_at;

std::vector<std::uint8_t> as_vector(const UserRecordBytes& b) { return {b.begin(), b.end()}; }

TEST(UserRecordFormat, EncodesEveryFieldAtItsOffset) {
  UserRecord r = fresh_user_record();
  r.login_time = 0x01020304;
  r.stamp = 0xA0B0C0D0;
  r.flags = 0x0103;
  r.reserved_10 = {0x11, 0x12};
  r.reserved_14 = {0x21, 0x22};
  r.index = 400;
  r.reserved_18 = {1, 2, 3, 4};
  r.name = "abcdefghijklmnopqrstuvwxyz0";  // 27 characters: the longest that fits
  store_password(r, "pw");
  r.reserved_77 = {7, 8, 9};
  r.login_file = "F:/WORK/BOB.TMP";
  // The fields tile the record without gaps: the name takes 24 to 51, the password 52 to 76, three
  // reserved bytes 77 to 79 and the log-in file 80 to 207.
  const auto b = as_vector(encode_user_record(r));

  ASSERT_EQ(b.size(), 208u);
  EXPECT_EQ(le32(b, 0), 0x01020304u);
  EXPECT_EQ(le32(b, 4), 0xA0B0C0D0u);
  EXPECT_EQ(le16(b, 8), 0x0103);
  EXPECT_EQ(b[10], 0x11);
  EXPECT_EQ(le16(b, 12), 0x00FF);
  EXPECT_EQ(b[15], 0x22);
  EXPECT_EQ(le16(b, 16), 400);
  EXPECT_EQ(b[21], 4);
  EXPECT_EQ(b[22], '.');
  EXPECT_EQ(b[23], 0);
  EXPECT_EQ(text_at(b, 24, 28), r.name);
  EXPECT_EQ(b[51], 0);
  EXPECT_EQ(test::password_of(b, 0), "pw");
  EXPECT_EQ(b[79], 9);
  EXPECT_EQ(text_at(b, 80, 128), "F:/WORK/BOB.TMP");

  const UserRecord back = decode_user_record(encode_user_record(r));
  EXPECT_EQ(encode_user_record(back), encode_user_record(r));
}

TEST(UserRecordFormat, FullLengthPasswordEndsInTheUntransformedLastByte) {
  UserRecord r = fresh_user_record();
  r.stamp = 777;
  store_password(r, "abcdefghijklmnopqrstuvwx");
  const auto b = as_vector(encode_user_record(r));
  // The password field is 25 bytes, so 24 characters leave exactly one byte, at 76, which must be
  // a plain zero.
  EXPECT_EQ(b[52 + 24], 0);
  EXPECT_EQ(clear_password(r), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(test::password_of(b, 0), "abcdefghijklmnopqrstuvwx");
}

TEST(UserRecordFormat, DamagedTextsAreCutAtTheirFields) {
  // No field holds a terminator, so each text has to be bounded by its own width: 28 bytes give 27
  // characters, 128 give 127.
  std::vector<std::uint8_t> b(208, 'Z');
  UserRecordBytes bytes;
  std::copy(b.begin(), b.end(), bytes.begin());
  const UserRecord r = decode_user_record(bytes);
  // Cut as the writer would write them back, so a second read and write
  // changes nothing more.
  EXPECT_EQ(r.name, std::string(27, 'Z'));
  EXPECT_EQ(r.login_file, std::string(127, 'Z'));
  // Only the length is bounded here, because these bytes were not produced by store_password.
  EXPECT_LE(clear_password(r).size(), 25u);
  const UserRecord again = decode_user_record(encode_user_record(r));
  EXPECT_EQ(again.name, r.name);
  EXPECT_EQ(again.login_file, r.login_file);
}

TEST(UserHeaderFormat, EncodesEveryFieldAtItsOffset) {
  UserFileHeader h;
  h.rto = std::string(27, 'r');
  h.tntdir = std::string(127, 't');
  h.sno = std::string(15, 's');
  h.muser = 200;
  h.logged_in_count = -3;
  h.reserved = {0xAB, 0xCD};
  const UserHeaderBytes bytes = encode_user_header(h);
  const std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
  EXPECT_EQ(text_at(b, 0, 28), h.rto);
  EXPECT_EQ(b[27], 0);
  EXPECT_EQ(text_at(b, 28, 128), h.tntdir);
  EXPECT_EQ(b[155], 0);
  EXPECT_EQ(text_at(b, 156, 16), h.sno);
  EXPECT_EQ(b[172], 200);
  // The count is one signed byte: -3 is stored as 256 - 3 = 253, or 0xFD, and must decode as
  // negative again.
  EXPECT_EQ(b[173], 0xFD);
  EXPECT_EQ(b[174], 0xAB);
  EXPECT_EQ(b[175], 0xCD);
  const UserFileHeader back = decode_user_header(bytes);
  EXPECT_EQ(back.logged_in_count, -3);
  EXPECT_EQ(encode_user_header(back), bytes);
}

TEST(UserFileLayout, SlotOffsetsAndRecordCount) {
  EXPECT_EQ(user_record_offset(0), 176);
  EXPECT_EQ(user_record_offset(400), 83376);
  EXPECT_EQ(user_record_offset(65535), 176 + 208LL * 65535);
  EXPECT_EQ(user_record_count(0), 0);
  // A file shorter than the header counts as having no records, not a negative number.
  EXPECT_EQ(user_record_count(100), 0);
  // (724 - 100) / 208 = 3: the 100 bytes of an unfinished record are not counted.
  EXPECT_EQ(user_record_count(176 + 208 * 3 + 100), 3);
}

}  // namespace
}  // namespace bk
