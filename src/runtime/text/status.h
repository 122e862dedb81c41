// A small result value for operations that fail with a message of their own.
#pragma once

#include <string>
#include <utility>

namespace bk {

class [[nodiscard]] Status {
 public:
  static Status ok() { return Status(); }
  static Status error(std::string message) { return Status(std::move(message)); }
  // A change that the file's contents refuse (a name that exists, no such
  // user, a wrong password): the job ran and said no. Scripts tell it from
  // an error, a job that could not run.
  static Status refused(std::string message) {
    Status status(std::move(message));
    status.refused_ = true;
    return status;
  }
  // A refusal whose words have been said already: the program ends and
  // says nothing more.
  static Status told() { return refused(std::string()); }

  bool is_ok() const { return !failed_; }
  bool is_refused() const { return refused_; }
  // The text to show the user; empty for ok.
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  bool refused_ = false;
  std::string message_;
};

}  // namespace bk
