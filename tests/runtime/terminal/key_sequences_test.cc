/*
 * Checks how terminal key sequences, given without their leading escape character, map to key
 * codes. Several spellings lead to one key, as terminals differ in what they send. Sequences with
 * no code of their own, a lone "O" and the empty text give kOther.
 */
#include "runtime/terminal/key_sequences.h"

#include <gtest/gtest.h>

namespace bk {
namespace {

TEST(KeySequencesTest, EachFamilysHomeEndAndFunctionKeys) {
  const struct {
    const char* sequence;
    KeyCode key;
  } cases[] = {
      {"[1~", KeyCode::kHome},  {"[7~", KeyCode::kHome},    {"[H", KeyCode::kHome},    {"OH", KeyCode::kHome},
      {"[4~", KeyCode::kEnd},   {"[8~", KeyCode::kEnd},     {"[F", KeyCode::kEnd},     {"OF", KeyCode::kEnd},
      {"OP", KeyCode::kHelp},   {"[11~", KeyCode::kHelp},   {"[[A", KeyCode::kHelp},   {"OQ", KeyCode::kPick},
      {"[12~", KeyCode::kPick}, {"[[B", KeyCode::kPick},    {"[13~", KeyCode::kOther}, {"[[E", KeyCode::kOther},
      {"[2~", KeyCode::kOther}, {"[5;2~", KeyCode::kOther}, {"O", KeyCode::kOther},    {"", KeyCode::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(key_of_sequence(c.sequence), c.key) << c.sequence;
}

}  // namespace
}  // namespace bk
