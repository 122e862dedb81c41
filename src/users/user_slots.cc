#include "users/user_slots.h"

#include <new>

#include "users/user_file_format.h"

namespace bk {

bool UserSlots::reserve(std::size_t count) {
  try {
    // Only what the names take is ever touched: the room for the longest
    // names costs address space, not memory.
    names_.reserve(count * (kStoredNameLength));
    end_.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void UserSlots::add_read(std::string_view name) {
  names_.append(name);
  end_.push_back(static_cast<std::uint32_t>(names_.size()));
  ++size_;
}

std::uint32_t UserSlots::append() {
  const auto slot = static_cast<std::uint32_t>(size_);
  entries_.try_emplace(slot);
  ++size_;
  return slot;
}

std::string_view UserSlots::read_name(std::uint32_t slot) const {
  // Appended slots lie past end_ and read as empty. With ANN, a free slot and BOB read, end_ is 3,
  // 3, 6: slot 1 spans 3 to 3, slot 2 spans 3 to 6.
  if (slot >= end_.size()) return {};
  const std::uint32_t begin = slot == 0 ? 0 : end_[slot - 1];
  return std::string_view(names_).substr(begin, end_[slot] - begin);
}

std::string_view UserSlots::name(std::uint32_t slot) const {
  if (const auto it = entries_.find(slot); it != entries_.end()) return it->second.name;
  return read_name(slot);
}

UserEntry& UserSlots::entry(std::uint32_t slot) {
  const auto [it, made] = entries_.try_emplace(slot);
  if (made) {
    const std::string_view name = read_name(slot);
    it->second = {.name = std::string(name), .slot_name = std::string(name), .existing = !name.empty()};
  }
  return it->second;
}

}  // namespace bk
