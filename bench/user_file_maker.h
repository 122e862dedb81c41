// User files for the benchmarks: super in slot 0, then user00001 ..., all
// with empty passwords; with `logged_in`, everyone but super shows a
// log-in (a time and a log-in file name).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "users/user_file_format.h"

namespace bk {

inline std::vector<std::uint8_t> make_user_file_bytes(long count, bool logged_in,
                                                      const std::string& spec_directory = "/tmp") {
  UserFileHeader header;
  header.tntdir = spec_directory;
  header.muser = 1;
  header.logged_in_count = static_cast<std::int8_t>(logged_in ? std::min<long>(count - 1, 127) : 0);
  const auto header_bytes = encode_user_header(header);
  std::vector<std::uint8_t> bytes(header_bytes.begin(), header_bytes.end());
  bytes.reserve(bytes.size() + static_cast<std::size_t>(count) * kUserRecordSize);
  for (long i = 0; i < count; ++i) {
    UserRecord record = fresh_user_record();
    record.index = static_cast<std::uint16_t>(i);
    record.stamp = 1000 + static_cast<std::uint32_t>(i);
    const std::string digits = std::to_string(i);
    record.name = i == 0 ? "super" : "user" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
    if (logged_in && i != 0) {
      record.login_time = 1'700'000'000 + static_cast<std::uint32_t>(i) * 37;
      record.login_file = "/home/" + record.name + "/.tarnwell-login";
    }
    store_password(record, "");
    const auto encoded = encode_user_record(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

}  // namespace bk
