// A small result value for operations that fail with a message of their own.
#pragma once

#include <string>
#include <utility>

namespace bk {

class [[nodiscard]] Status {
 public:
  static Status ok() { return Status(); }
  static Status error(std::string message) { return Status(std::move(message)); }
  // A failure whose words have been said already: the program ends with
  // status 1 and says nothing more.
  static Status told() { return Status(std::string()); }

  bool is_ok() const { return !failed_; }
  // The text to show the user; empty for ok.
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

}  // namespace bk
