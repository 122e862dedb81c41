// The STYLES item: the STYLES menu (MODIFY, ORDER, SAVE) and its three
// forms, run on one visit of the styles file. All edits change the table
// in memory until SAVE writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "styles/styles_visit.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"

namespace bk {

// The position of the first category name that equals `text`, ignoring
// letter case; 0 ("USERDEFINED") when none does.
std::uint16_t find_category(std::string_view text);

// The state of one run of the STYLES menu, on a visit opened for it.
class StylesEditor {
 public:
  StylesEditor(MenuContext& context, StylesVisit& visit) : context_(context), visit_(visit) {}

  HandlerResult styles_menu_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult which_style_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult modify_style_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult order_styles_handler(MenuDef& menu, MenuEvent event, bool leave);

 private:
  void modify();
  void fill_modify_form(MenuDef& form);
  void store_modify_form(const MenuDef& form);
  // The pick list: every style's name in table order, deleted ones too.
  void build_order_list();
  std::optional<std::size_t> find_style(std::string_view name) const;

  MenuContext& context_;
  StylesVisit& visit_;
  std::vector<std::string> order_list_;
  const std::vector<std::string> categories_{kStyleCategories.begin(), kStyleCategories.end()};
  std::string pick_name_;    // WHICH STYLE and the first STYLE of ORDER
  std::string second_name_;  // the second STYLE of ORDER and NAME of the edit form
  std::string category_, min_length_, max_length_, type_;
  std::string shown_category_;  // what the CATEGORY field was filled with
  std::optional<std::size_t> selected_style_;
};

// Opens the styles of `spec_directory` (`user_file` as for
// open_styles_source) and runs the STYLES menu on them until it is left.
void run_styles(MenuContext& context, std::string_view spec_directory,
                const std::optional<FileInfo>& user_file = std::nullopt);

}  // namespace bk
