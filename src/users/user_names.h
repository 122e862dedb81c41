// The USER NAMES item: the USERNAMES menu with its ADD and DELETE forms,
// working on a list of the user file's records that is read when the menu
// starts and written back, record by record, when the menu is left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/file.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"
#include "users/user_file.h"
#include "users/user_record_writer.h"

namespace bk {

// One slot of the user file; its position in the list is its slot.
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

class UserNamesVisit {
 public:
  // What a user count of the list can hold.
  static constexpr std::size_t kMaxUsers = 32767;

  UserNamesVisit(MenuContext& context, UserFile& user_file) : context_(context), user_file_(user_file) {}

  HandlerResult user_names_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult add_form_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult delete_form_handler(MenuDef& menu, MenuEvent event, bool leave);

  const std::vector<UserEntry>& entries() const { return entries_; }

 private:
  // 0, or why the list could not be read whole (ENOMEM, or the read's error).
  [[nodiscard]] int load_user_list();
  // False, changing nothing, when a new user would not fit the list.
  [[nodiscard]] bool add_user(const std::string& name, const std::string& password);
  void build_delete_list();
  // Writes every changed entry. A refused lock asks whether to try again;
  // false after a write failed (error 11 shown), with the entries that were
  // not written still marked changed.
  [[nodiscard]] bool save_user_list();
  [[nodiscard]] RecordWrite write_entry(std::uint32_t slot, std::int64_t now);
  // One line of the trail for a change written.
  void record_in_trail(const UserEntry& entry);

  MenuContext& context_;
  UserFile& user_file_;
  File file_;  // open from the start of the menu to its end
  std::vector<UserEntry> entries_;
  std::vector<std::string> delete_names_;    // the DELETE pick's list
  std::vector<std::uint32_t> delete_slots_;  // the entry of each name offered
  std::string password_;                     // the ADD form's PASSWORD
};

// Runs the USERNAMES menu on the user file.
void run_user_names(MenuContext& context, UserFile& user_file);

}  // namespace bk
