/*
 * Builds user files in memory and picks values back out of them, with multi-byte numbers stored
 * low byte first. user_file_bytes lays down a 176-byte header and appends a 208-byte record from
 * user_record_bytes for each user, numbering them from slot 0. Passwords are hidden with a stream
 * keyed by the record's stamp, so password_of has to read the stamp before it can recover the
 * text.
 */
#include "support/user_file_bytes.h"

#include <algorithm>

namespace bk::test {
namespace {

void put32(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::vector<std::uint8_t>& b, std::size_t o, std::uint16_t v) {
  b[o] = static_cast<std::uint8_t>(v);
  b[o + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes neither a terminator nor padding: the zero-filled buffer supplies both, and s has to fit
// its field.
void put_text(std::vector<std::uint8_t>& b, std::size_t o, const std::string& s) {
  std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(o));
}

}  // namespace

// XOR with the same key undoes itself, so this both hides and reveals. The state advances before
// its first use: with key 1 it becomes 1103527590, whose bits 16 to 23 give 0xC6.
void xor_password_stream(std::uint8_t* field, std::size_t n, std::uint32_t key) {
  std::uint32_t state = key;
  for (std::size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    field[i] ^= static_cast<std::uint8_t>((state >> 16) & 0xFF);
  }
}

std::vector<std::uint8_t> user_record_bytes(const TestUser& user, std::uint16_t slot) {
  std::vector<std::uint8_t> r(208, 0);
  put32(r, 0, user.login_time);
  put32(r, 4, user.stamp);
  put16(r, 8, user.flags);
  put16(r, 12, 0x00FF);
  put16(r, 16, slot);
  r[22] = '.';
  put_text(r, 24, user.name);
  put_text(r, 52, user.password);
  xor_password_stream(&r[52], 24, user.stamp);
  put_text(r, 80, user.login_file);
  return r;
}

std::vector<std::uint8_t> user_file_bytes(const std::string& tntdir, std::uint8_t muser,
                                          const std::vector<TestUser>& users) {
  std::vector<std::uint8_t> b(176, 0);
  put_text(b, 0, "rto");
  put_text(b, 28, tntdir);
  put_text(b, 156, "sno");
  b[172] = muser;
  for (std::size_t i = 0; i < users.size(); ++i) {
    auto r = user_record_bytes(users[i], static_cast<std::uint16_t>(i));
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t o) {
  return static_cast<std::uint16_t>(b.at(o) | (b.at(o + 1) << 8));
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return static_cast<std::uint32_t>(b.at(o)) | (static_cast<std::uint32_t>(b.at(o + 1)) << 8) |
         (static_cast<std::uint32_t>(b.at(o + 2)) << 16) | (static_cast<std::uint32_t>(b.at(o + 3)) << 24);
}

std::string text_at(const std::vector<std::uint8_t>& b, std::size_t o, std::size_t size) {
  std::string s;
  for (std::size_t i = 0; i < size && b.at(o + i) != 0; ++i) s += static_cast<char>(b[o + i]);
  return s;
}

std::string password_of(const std::vector<std::uint8_t>& b, std::size_t record_offset) {
  // Takes 25 bytes but decodes 24: the last, left at zero by user_record_bytes, ends a password
  // that fills all 24.
  std::vector<std::uint8_t> field(b.begin() + static_cast<std::ptrdiff_t>(record_offset + 52),
                                  b.begin() + static_cast<std::ptrdiff_t>(record_offset + 77));
  xor_password_stream(field.data(), 24, le32(b, record_offset + 4));
  return text_at(field, 0, 25);
}

}  // namespace bk::test
