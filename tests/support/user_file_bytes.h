// User files built and read byte by byte, with the layout written out here
// again so that tests do not trust the program's own codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bk::test {

// A log-in time long past (1995-03-07 09:05:02 UTC) that tests give the
// users they log in.
inline constexpr std::uint32_t k1995 = 794567102;

struct TestUser {
  std::string name;
  std::string password;  // clear
  std::uint32_t stamp = 12345;
  std::uint16_t flags = 1;
  std::uint32_t login_time = 0;
  std::string login_file;
};

// A header (tntdir at 28, muser at 172) followed by one record per user.
std::vector<std::uint8_t> user_file_bytes(const std::string& tntdir, std::uint8_t muser,
                                          const std::vector<TestUser>& users);
std::vector<std::uint8_t> user_record_bytes(const TestUser& user, std::uint16_t slot);

std::uint16_t le16(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t offset);
// The text of a field: up to its first zero byte.
std::string text_at(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size);

// The keyed stream that hides passwords, written out again.
void xor_password_stream(std::uint8_t* field, std::size_t n, std::uint32_t key);
// The clear password of the record that starts at `record_offset`.
std::string password_of(const std::vector<std::uint8_t>& bytes, std::size_t record_offset);

constexpr std::size_t record_at(std::size_t slot) { return 176 + 208 * slot; }

}  // namespace bk::test
