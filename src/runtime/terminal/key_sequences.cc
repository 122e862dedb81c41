#include "runtime/terminal/key_sequences.h"

#include <algorithm>
#include <iterator>

namespace bk {
namespace {

struct KeySequence {
  std::string_view bytes;
  KeyCode key;
};

constexpr KeySequence kKeySequences[] = {
    {"[1~", KeyCode::kHome},   {"[7~", KeyCode::kHome},  {"[H", KeyCode::kHome},    {"OH", KeyCode::kHome},
    {"[4~", KeyCode::kEnd},    {"[8~", KeyCode::kEnd},   {"[F", KeyCode::kEnd},     {"OF", KeyCode::kEnd},
    {"OP", KeyCode::kHelp},    {"[11~", KeyCode::kHelp}, {"[[A", KeyCode::kHelp},   {"OQ", KeyCode::kPick},
    {"[12~", KeyCode::kPick},  {"[[B", KeyCode::kPick},  {"OR", KeyCode::kOther},   {"[13~", KeyCode::kOther},
    {"[[C", KeyCode::kOther},  {"OS", KeyCode::kOther},  {"[14~", KeyCode::kOther}, {"[[D", KeyCode::kOther},
    {"[15~", KeyCode::kOther}, {"[[E", KeyCode::kOther},
};

}  // namespace

KeyCode key_of_sequence(std::string_view sequence) {
  const auto known = std::find_if(std::begin(kKeySequences), std::end(kKeySequences),
                                  [&](const KeySequence& k) { return k.bytes == sequence; });
  return known == std::end(kKeySequences) ? KeyCode::kOther : known->key;
}

}  // namespace bk
