// The USER NAMES item: the USERNAMES menu with its ADD and DELETE forms,
// working on a list of the user file's records that is read when the menu
// starts and written back, record by record, when the menu is left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/drive/file.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"
#include "ui/pick_names.h"
#include "users/user_file.h"
#include "users/user_record_writer.h"
#include "users/user_slots.h"

namespace bk {

class UserNamesVisit {
 public:
  UserNamesVisit(MenuContext& context, UserFile& user_file) : context_(context), user_file_(user_file) {}

  HandlerResult user_names_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult add_form_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult delete_form_handler(MenuDef& menu, MenuEvent event, bool leave);

 private:
  // The DELETE pick's list: the users it offers (every user but super and
  // guest), each name the slot's own, found when the window asks for it.
  // It keeps the slot of every 64th only: a walk of a few slots finds the
  // rest, and the window asks for entries in order.
  class DeleteList final : public PickNames {
   public:
    explicit DeleteList(const UserSlots& slots) : slots_(slots) {}
    // Anew, from the slots as they are now; they stay so while it is shown.
    void build();
    std::size_t size() const override { return size_; }
    std::string_view at(std::size_t i) const override { return slots_.name(slot_of(i)); }
    std::uint32_t slot_of(std::size_t i) const;

   private:
    static constexpr std::size_t kStride = 64;
    bool offers(std::uint32_t slot) const;

    const UserSlots& slots_;
    std::vector<std::uint32_t> every_stride_;  // the slot of entry 0, 64, 128, ...
    std::size_t size_ = 0;
    mutable std::size_t last_ = 0;  // the entry asked for last, and its slot
    mutable std::uint32_t last_slot_ = 0;
  };

  // 0, or why the list could not be read whole (ENOMEM, or the read's error).
  [[nodiscard]] int load_user_list();
  // False, changing nothing, when a new user would not fit the list.
  [[nodiscard]] bool add_user(const std::string& name, const std::string& password);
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
  UserSlots slots_;
  DeleteList delete_list_{slots_};
  std::string password_;  // the ADD form's PASSWORD
  // Log-in files that the deletion of a logged-in user kept, for the
  // notices after the list is written: name and why.
  std::vector<std::pair<std::string, std::string>> kept_login_files_;
};

// Runs the USERNAMES menu on the user file.
void run_user_names(MenuContext& context, UserFile& user_file);

}  // namespace bk
