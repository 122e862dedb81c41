#include "users/user_names.h"

#include <cerrno>

#include <algorithm>
#include <new>

#include "runtime/drive/change_trail.h"
#include "runtime/text/coding.h"
#include "ui/dialogs.h"
#include "ui/error_help.h"
#include "ui/field_binding.h"
#include "ui/message_catalogue.h"
#include "ui/program_texts.h"
#include "users/log_out.h"
#include "users/user_file_reader.h"
#include "users/user_trail.h"
#include "users/user_write_results.h"

namespace bk {
namespace {

constexpr std::size_t kNameChars = kMaxNewNameLength;  // what the forms let the user type
constexpr std::size_t kPasswordChars = kMaxPasswordLength;

bool is_builtin(std::string_view name) { return name == "super" || name == "guest"; }

}  // namespace

void run_user_names(MenuContext& context, UserFile& user_file) {
  UserNamesVisit visit(context, user_file);
  run_menu(context.screen, context.menus.usernames, visit, &UserNamesVisit::user_names_handler);
}

HandlerResult UserNamesVisit::user_names_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) {
    file_ = user_file_.open(OpenMode::kReadWrite);
    if (!file_.is_open()) {
      if (user_file_.last_open_refused()) context_.report(kErrorOpenUserFile);
      return HandlerResult::kRefuse;
    }
    if (const int error = load_user_list(); error != 0) {
      // A list read in part is no list: ADD would take a name not read for free.
      context_.report(error == ENOMEM ? kErrorNoMemory : kErrorReadFile);
      return HandlerResult::kRefuse;
    }
    return HandlerResult::kRun;
  }
  if (leave) {
    // Leaving always saves; after a failed write the menu stays, so that
    // leaving again tries what was not written.
    return save_user_list() ? HandlerResult::kEnd : HandlerResult::kStay;
  }
  MenuSet& menus = context_.menus;
  switch (menu.current_id) {
    case command::kAddUser: run_menu(context_.screen, menus.add, *this, &UserNamesVisit::add_form_handler); break;
    case command::kDeleteUser: run_menu(context_.screen, menus.del, *this, &UserNamesVisit::delete_form_handler); break;
    default: break;
  }
  return HandlerResult::kStay;
}

int UserNamesVisit::load_user_list() {
  const auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(user_record_count(file_.length()), static_cast<std::int64_t>(kMaxUsers)));
  if (!slots_.reserve(count)) return ENOMEM;
  // Only the names are needed: read from the records' bytes in small
  // pieces, as the list stays while the menu runs.
  const ReadResult read = for_each_record(
      file_,
      [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
        if (slot >= count) return;
        // Kept as the writer would write it back.
        slots_.add_read(field_text(bytes, user_record_layout::kNameOffset, kStoredNameLength));
      },
      Pieces::kSmall);
  if (read.failed()) return read.error;
  return slots_.size() == count ? 0 : EIO;
}

HandlerResult UserNamesVisit::add_form_handler(MenuDef& menu, MenuEvent event, bool leave) {
  MenuSet& menus = context_.menus;
  if (event == MenuEvent::kStart) {
    // The NAME field starts with the name used last; PASSWORD empty.
    password_.clear();
    bind_text_field(menu, field::kAddName, menus.value(1), context_.user_name, kNameChars);
    bind_text_field(menu, field::kAddPassword, menus.value(2), password_, kPasswordChars).masked = true;
    return HandlerResult::kRun;
  }
  if (!leave && !add_user(context_.user_name, password_)) {
    context_.screen.notice(kUserListFull);
    context_.screen.read_key();
  }
  return HandlerResult::kEnd;
}

bool UserNamesVisit::add_user(const std::string& name, const std::string& password) {
  const auto slot_count = static_cast<std::uint32_t>(slots_.size());
  // An existing user (exact name) only gets the new password.
  std::uint32_t slot = 0;
  while (slot < slot_count && slots_.name(slot) != name) ++slot;
  if (slot < slot_count) {
    UserEntry& entry = slots_.entry(slot);
    entry.password = password;
    entry.changed = true;
    return true;
  }
  slot = 0;
  while (slot < slot_count && !slots_.name(slot).empty()) ++slot;
  if (slot == slot_count) {
    if (slots_.size() >= kMaxUsers) return false;
    try {
      slot = slots_.append();
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  try {
    UserEntry& entry = slots_.entry(slot);
    entry.name = name;
    entry.password = password;
    entry.changed = true;
    entry.existing = false;  // written as a fresh record
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool UserNamesVisit::DeleteList::offers(std::uint32_t slot) const {
  const std::string_view name = slots_.name(slot);
  return !name.empty() && !is_builtin(name);
}

void UserNamesVisit::DeleteList::build() {
  every_stride_.clear();
  size_ = 0;
  last_ = 0;
  for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
    if (!offers(slot)) continue;
    if (size_ % kStride == 0) every_stride_.push_back(slot);
    if (size_ == 0) last_slot_ = slot;
    ++size_;
  }
}

std::uint32_t UserNamesVisit::DeleteList::slot_of(std::size_t i) const {
  // From the entry asked for last where it lies a little before, else
  // from the kept slot before it.
  std::size_t at = i / kStride * kStride;
  std::uint32_t slot = every_stride_[i / kStride];
  if (last_ <= i && last_ > at) {
    at = last_;
    slot = last_slot_;
  }
  while (at < i) {
    ++slot;
    if (offers(slot)) ++at;
  }
  last_ = i;
  last_slot_ = slot;
  return slot;
}

HandlerResult UserNamesVisit::delete_form_handler(MenuDef& menu, MenuEvent event, bool leave) {
  std::string& chosen = context_.user_name;
  FieldValue& value = context_.menus.value(3);
  if (event == MenuEvent::kStart) {
    delete_list_.build();
    bind_list_pick(menu, field::kDeleteUser, value, chosen, kNameChars, delete_list_,
                   {.rows = 16, .columns = context_.screen.columns()});
    chosen.clear();  // nothing is chosen at the start
    return HandlerResult::kRun;
  }
  if (leave || chosen.empty()) return HandlerResult::kEnd;
  // Only a user that the list offers: super and guest are never deleted,
  // also when typed, and a name the list lacks changes nothing.
  std::optional<std::size_t> offered;
  if (value.picked && *value.picked < delete_list_.size() && delete_list_.at(*value.picked) == chosen) {
    offered = value.picked;
  } else {
    for (std::size_t i = 0; i < delete_list_.size() && !offered; ++i) {
      if (delete_list_.at(i) == chosen) offered = i;
    }
  }
  if (offered) {
    UserEntry& entry = slots_.entry(delete_list_.slot_of(*offered));
    entry.name.clear();
    entry.password.clear();
    entry.changed = true;
    entry.existing = false;
  }
  return HandlerResult::kEnd;
}

bool UserNamesVisit::save_user_list() {
  Screen& screen = context_.screen;
  screen.show_status(msg::kModifyingUserFile);
  const std::int64_t now = context_.platform.now();
  std::vector<int> errors;  // each shown once, in the order met
  bool kept = false;        // a change left to try again on the next leave
  std::string damaged;      // a user whose record may be half old, half new
  std::string unconfirmed;  // a user whose record the drive did not confirm
  for (auto& slot_entry : slots_.entries()) {
    const std::uint32_t slot = slot_entry.first;
    UserEntry& entry = slot_entry.second;
    if (!entry.changed) continue;
    RecordWrite result = RecordWrite::kFailed;
    const bool locked = lock_with_retry(screen, [&] {
      result = write_entry(slot, now);
      return result != RecordWrite::kLockRefused;
    });
    if (!locked) {
      entry.changed = false;  // the user gave this one change up
      continue;
    }
    if (const int error = menu_error(result);
        error != 0 && std::find(errors.begin(), errors.end(), error) == errors.end()) {
      errors.push_back(error);
    }
    if (result == RecordWrite::kDamaged || result == RecordWrite::kUnconfirmed) {
      std::string& first = result == RecordWrite::kDamaged ? damaged : unconfirmed;
      if (first.empty()) first = entry.slot_name.empty() ? entry.name : entry.slot_name;
    }
    if (result != RecordWrite::kWritten && result != RecordWrite::kNotThatUser) {
      kept = true;  // kept, to be tried again on the next leave
      continue;
    }
    if (result == RecordWrite::kWritten) record_in_trail(entry);
    // Written, or the slot no longer holds the user it was read with (the
    // user was deleted or replaced meanwhile): nothing more to do for it.
    entry.changed = false;
    entry.slot_name = entry.name;
    entry.existing = !entry.name.empty();
  }
  for (const int error : errors) context_.report(error);
  if (!damaged.empty()) {
    screen.notice(damaged_record_notice(damaged));
    screen.read_key();
  }
  if (!unconfirmed.empty()) {
    screen.notice(unconfirmed_record_notice(unconfirmed));
    screen.read_key();
  }
  // As LOG OUTS says it: which log-in file stayed where it was, and why.
  for (const auto& [login_file, why] : kept_login_files_) {
    screen.notice(login_file_kept_notice(login_file, why, screen.columns()));
    screen.read_key();
  }
  kept_login_files_.clear();
  return !kept;
}

void UserNamesVisit::record_in_trail(const UserEntry& entry) {
  if (entry.name.empty() && entry.slot_name.empty()) return;  // added and deleted again: nobody
  if (entry.name.empty()) {
    tell_user_trail(user_file_, kUserDeleted, entry.slot_name);
  } else {
    tell_user_trail(user_file_, entry.existing ? kPasswordSet : kUserAdded, entry.name);
  }
}

RecordWrite UserNamesVisit::write_entry(std::uint32_t slot, std::int64_t now) {
  UserEntry& entry = slots_.entry(slot);
  // One try here: the caller asks whether to try again.
  if (!entry.slot_name.empty() && !entry.existing) {
    // The slot's user goes, whatever the visit gave the slot since: a
    // deletion, which logs a logged-in user out first (the record, the
    // count, the log-in file).
    Deletion deletion;
    const RecordWrite deleted = delete_user(user_file_, slot, entry.slot_name, &deletion);
    if (!deletion.login_file_kept_because.empty()) {
      kept_login_files_.emplace_back(deletion.login_file, deletion.login_file_kept_because);
    }
    if (deleted != RecordWrite::kWritten && deleted != RecordWrite::kNotThatUser) return deleted;
    if (deleted == RecordWrite::kWritten && !entry.name.empty()) {
      // Told now: a try again after a failed add must not delete twice.
      tell_user_trail(user_file_, kUserDeleted, entry.slot_name);
      entry.slot_name.clear();
    }
    if (entry.name.empty()) return deleted;
    entry.slot_name.clear();  // gone meanwhile, or deleted: the slot is free
  }
  const UserRecord fresh = new_user_record(entry.name, entry.password, false, now);
  if (entry.existing) {
    return update_user_record(file_, slot, entry.slot_name, [&](UserRecord& record) {
      set_user_password(record, entry.name, entry.password, false, now);
    });
  }
  // Into the slot while it is free, else wherever there is room now.
  return write_new_user_record(file_, slot, fresh);
}

}  // namespace bk
