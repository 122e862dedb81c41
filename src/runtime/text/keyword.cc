#include "runtime/text/keyword.h"

namespace bk {
namespace {

unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

int keyword_compare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int diff = fold(a[i]) - fold(b[i]);
    if (diff != 0) return diff;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool keyword_ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && keyword_compare(text.substr(text.size() - tail.size()), tail) == 0;
}

}  // namespace bk
