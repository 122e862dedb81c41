// Reads one line of JSON Lines as the tests need it: one flat object whose
// members are strings, numbers, true, false, null or arrays of strings.
// Anything else, or a line that is no well-formed JSON, fails the read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bk::test {

struct JsonValue {
  enum class Kind { kString, kNumber, kTrue, kFalse, kNull, kArray };
  Kind kind = Kind::kNull;
  std::string text;                // a string's characters in UTF-8, a number's digits
  std::vector<std::string> items;  // an array's strings
};

using JsonObject = std::map<std::string, JsonValue>;

std::optional<JsonObject> parse_json_line(std::string_view line);

// Splits `text` at its line ends; each line parsed, nullopt for any that
// fails.
std::optional<std::vector<JsonObject>> parse_json_lines(std::string_view text);

}  // namespace bk::test
