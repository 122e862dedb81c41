// What an administrator gives the program, on the command line, at a prompt
// or through a pipe, comes in the encoding of the locale (LC_CTYPE); names
// and passwords are kept in the installation's code page, as the menus keep
// what is typed there. So the same name given either way is the same bytes.
#pragma once

#include <locale.h>

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text/code_page.h"

namespace bk {

class TypedText {
 public:
  // The encoding that `locale_name` names ("" for the environment's, as
  // LC_ALL, LC_CTYPE and LANG say). The C locale, or one the system does
  // not know, takes bytes as they come.
  explicit TypedText(const char* locale_name = "");
  ~TypedText();
  TypedText(const TypedText&) = delete;
  TypedText& operator=(const TypedText&) = delete;

  // The environment's, made once.
  static const TypedText& of_environment();

  // `text` as the code page's bytes; none when a character of it is one
  // the code page lacks, or its bytes are no character of the encoding.
  std::optional<std::string> to_code_page(std::string_view text, const CodePage& code_page) const;

 private:
  locale_t locale_ = static_cast<locale_t>(nullptr);  // none: bytes as they come
};

// The console's words for text the code page cannot hold: "Character not
// in code page CPNNN: " and `shown`, what was given as the output can show it.
std::string not_in_code_page_message(const CodePage& code_page, std::string_view shown);

}  // namespace bk
