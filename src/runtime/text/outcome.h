// What an operation came to, with the system's error that caused it where
// one did: the error travels inside the result, never beside it. A result
// type names its kinds in a struct of its own and adds this:
//
//   struct RecordWriteKinds { enum Kind { kWritten, kReadFailed, ... }; };
//   class RecordWrite : public RecordWriteKinds, public Outcome<RecordWriteKinds::Kind> {
//     using Outcome::Outcome;
//   };
//
// so that RecordWrite::kWritten names a kind, a switch on a result takes
// its kinds, and `return {RecordWrite::kReadFailed, read.error};` carries
// the error.
#pragma once

namespace bk {

template <class Kind>
class Outcome {
 public:
  constexpr Outcome(Kind kind, int error = 0) : kind_(kind), error_(error) {}
  constexpr operator Kind() const { return kind_; }
  // errno of the call that failed, where one did.
  constexpr int error() const { return error_; }

 private:
  Kind kind_;
  int error_;
};

}  // namespace bk
