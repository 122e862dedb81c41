// The entries that a list pick offers: how many, and the text of each. A
// list of thousands need hold no string for each: the text may be made
// when it is asked for, as the window draws its rows or looks for a typed
// start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

class PickNames {
 public:
  virtual ~PickNames() = default;
  virtual std::size_t size() const = 0;
  // The text of entry `i` (below size()); valid until the next call.
  virtual std::string_view at(std::size_t i) const = 0;
};

// A vector of strings as the entries; the vector must outlive it.
class NameVector final : public PickNames {
 public:
  explicit NameVector(const std::vector<std::string>& names) : names_(&names) {}
  std::size_t size() const override { return names_->size(); }
  std::string_view at(std::size_t i) const override { return (*names_)[i]; }

 private:
  const std::vector<std::string>* names_;
};

}  // namespace bk
