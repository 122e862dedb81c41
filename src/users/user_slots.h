// The slots of the user file as one USER NAMES visit keeps them: the names
// as read, back to back in one buffer with one offset a slot, and the
// slots the visit has changed, each an entry of its own. A list of
// thousands of users costs its names' bytes and four bytes a user, not a
// string or three for each.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

// One slot of the user file, once the visit has changed it.
struct UserEntry {
  std::string name;      // as read (up to 27 characters) or as an add set it; empty: a free slot
  std::string password;  // a new password in clear, set by an add
  bool changed = false;  // to be written when the menu is left
  // The name the slot held when it was read (or last written): a write
  // goes ahead only while the slot still holds it.
  std::string slot_name;
  // The entry is still the user read from the slot, so a write changes
  // only the password; otherwise the slot gets a fresh record.
  bool existing = false;
};

class UserSlots {
 public:
  // Room for `count` slots as read; false when there is no memory for it.
  [[nodiscard]] bool reserve(std::size_t count);
  // The next slot as read, holding `name` (empty: a free slot).
  void add_read(std::string_view name);
  // A free slot after the last: its number. There must be memory for it.
  std::uint32_t append();

  std::size_t size() const { return size_; }
  // The name `slot` holds now in the visit.
  std::string_view name(std::uint32_t slot) const;
  // The entry of `slot`, made from what was read the first time the visit
  // asks for it.
  UserEntry& entry(std::uint32_t slot);
  // The slots the visit has asked an entry for, by slot.
  std::map<std::uint32_t, UserEntry>& entries() { return entries_; }

 private:
  std::string_view read_name(std::uint32_t slot) const;

  std::string names_;               // the names as read, back to back
  std::vector<std::uint32_t> end_;  // where each slot read ends in names_
  std::size_t size_ = 0;
  std::map<std::uint32_t, UserEntry> entries_;
};

}  // namespace bk
