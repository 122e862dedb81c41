/*
 * Parses with a single cursor that moves forward through the text. `parse_json_lines` cuts the
 * text at newlines and hands each line to `parse_json_line`, which drives a `Reader` through keys
 * and values. A failure at any depth comes back as nullopt and discards the whole result. No
 * whitespace is skipped between tokens, so a line must be written compactly.
 */
#include "support/json_line.h"

#include <cstdint>

#include "runtime/text/code_page.h"

namespace bk::test {
namespace {

// Views the text without owning it, so the text must outlive the reader. A failed `string` or
// `value` may leave the position partway through a token; the callers give up then rather than try
// again.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return at_ == text_.size(); }
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      // Unsigned, so that the bytes of UTF-8 characters, 0x80 and up, are not negative and taken
      // for controls below.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return out;
      if (c < 0x20) return std::nullopt;  // a control must be escaped
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ == text_.size()) return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) return std::nullopt;
          std::uint32_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            // Each hex digit shifts the earlier ones up by four bits: "00e9" ends as 0xE9, or 233.
            code <<= 4;
            if (h >= '0' && h <= '9') {
              code |= static_cast<std::uint32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
              code |= static_cast<std::uint32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
              code |= static_cast<std::uint32_t>(h - 'A' + 10);
            } else {
              return std::nullopt;
            }
          }
          append_utf8(code, out);
          break;
        }
        default: return std::nullopt;
      }
    }
    // The text ran out before the closing quote.
    return std::nullopt;
  }

  std::optional<JsonValue> value() {
    JsonValue v;
    if (at_ < text_.size() && text_[at_] == '"') {
      std::optional<std::string> s = string();
      if (!s) return std::nullopt;
      v.kind = JsonValue::Kind::kString;
      v.text = *s;
      return v;
    }
    if (take('[')) {
      v.kind = JsonValue::Kind::kArray;
      // Tested first because the loop demands a string each time round; for the same reason a
      // comma right before the bracket fails.
      if (take(']')) return v;
      do {
        std::optional<std::string> s = string();
        if (!s) return std::nullopt;
        v.items.push_back(*s);
      } while (take(','));
      if (!take(']')) return std::nullopt;
      return v;
    }
    if (take("true")) return JsonValue{JsonValue::Kind::kTrue, {}, {}};
    if (take("false")) return JsonValue{JsonValue::Kind::kFalse, {}, {}};
    if (take("null")) return JsonValue{JsonValue::Kind::kNull, {}, {}};
    v.kind = JsonValue::Kind::kNumber;
    // Stops at the first other character. For "1.5" the text is "1", and the leftover "." then
    // makes `parse_json_line` fail.
    while (at_ < text_.size() && ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '-'))
      v.text += text_[at_++];
    // Values of an unsupported kind end here too, such as a nested object, whose brace is no
    // digit.
    if (v.text.empty()) return std::nullopt;
    return v;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<JsonObject> parse_json_line(std::string_view line) {
  Reader reader(line);
  JsonObject object;
  if (!reader.take('{')) return std::nullopt;
  if (!reader.take('}')) {
    do {
      std::optional<std::string> key = reader.string();
      if (!key || !reader.take(':')) return std::nullopt;
      std::optional<JsonValue> value = reader.value();
      // A repeated key fails the line instead of replacing the earlier value.
      if (!value || object.count(*key) != 0) return std::nullopt;
      object[*key] = *value;
    } while (reader.take(','));
    if (!reader.take('}')) return std::nullopt;
  }
  // Anything after the closing brace fails, even a space or a carriage return.
  if (!reader.at_end()) return std::nullopt;
  return object;
}

// Empty text gives an empty list, but a blank line fails because it has no opening brace.
// "{}\n{}\n" gives two objects; without the last newline it gives nullopt.
std::optional<std::vector<JsonObject>> parse_json_lines(std::string_view text) {
  std::vector<JsonObject> objects;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends
    std::optional<JsonObject> object = parse_json_line(text.substr(0, end));
    if (!object) return std::nullopt;
    objects.push_back(*object);
    text.remove_prefix(end + 1);
  }
  return objects;
}

}  // namespace bk::test
