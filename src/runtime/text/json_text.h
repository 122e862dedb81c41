// JSON Lines for the listings that scripts read with -json: each line one
// object, its texts JSON strings. The files' texts are 8-bit text in the
// installation's code page and become their characters; a path is the
// file system's own and stays as it is where it is UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text/code_page.h"

namespace bk {

// How a listing is written: tab-separated text, or JSON Lines.
enum class ListingForm { kText, kJson };

// The text of a field, up to its first zero byte, as a JSON string with its
// quotes, each byte its character in `code_page`.
void append_json_text(std::string_view text, const CodePage& code_page, std::string& out);

// A path as a JSON string: well-formed UTF-8 as it is, any other byte its
// character in `code_page`.
void append_json_path(std::string_view path, const CodePage& code_page, std::string& out);

// `"name":` after the brace that opens the object (`first`) or the comma
// that comes before every other member.
void append_json_key(std::string_view name, bool first, std::string& out);

}  // namespace bk
