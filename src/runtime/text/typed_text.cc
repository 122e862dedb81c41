#include "runtime/text/typed_text.h"

#include <langinfo.h>

#include <cwchar>

namespace bk {

TypedText::TypedText(const char* locale_name) {
  locale_ = newlocale(LC_CTYPE_MASK, locale_name, static_cast<locale_t>(nullptr));
  if (locale_ == static_cast<locale_t>(nullptr)) return;
  // The C locale's ASCII says nothing of the bytes above it.
  if (std::string_view(nl_langinfo_l(CODESET, locale_)) == "ANSI_X3.4-1968") {
    freelocale(locale_);
    locale_ = static_cast<locale_t>(nullptr);
  }
}

TypedText::~TypedText() {
  if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
}

const TypedText& TypedText::of_environment() {
  static const TypedText environment("");
  return environment;
}

std::optional<std::string> TypedText::to_code_page(std::string_view text, const CodePage& code_page) const {
  if (locale_ == static_cast<locale_t>(nullptr)) return std::string(text);
  // The conversion is the locale's alone: the program's own locale stays C.
  const locale_t previous = uselocale(locale_);
  std::string bytes;
  std::mbstate_t state{};
  bool whole = true;
  for (std::size_t at = 0; at < text.size() && whole;) {
    wchar_t c = 0;
    const std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
    if (length == 0) {  // a NUL byte: kept, for the rules on names and passwords to refuse
      bytes += '\0';
      ++at;
      continue;
    }
    const std::optional<std::uint8_t> byte =
        length > text.size() - at ? std::nullopt : code_page.byte_of(static_cast<char32_t>(c));
    if (!byte) {
      whole = false;
    } else {
      bytes += static_cast<char>(*byte);
      at += length;
    }
  }
  uselocale(previous);
  if (!whole) return std::nullopt;
  return bytes;
}

std::string not_in_code_page_message(const CodePage& code_page, std::string_view shown) {
  std::string name(code_page.name());
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return "Character not in code page " + name + ": " + std::string(shown);
}

}  // namespace bk
