#include "styles/styles_editor.h"

#include <algorithm>

#include "runtime/text/decimal.h"
#include "runtime/text/keyword.h"
#include "ui/dialogs.h"
#include "ui/error_help.h"
#include "ui/field_binding.h"

namespace bk {
namespace {

constexpr std::size_t kNameChars = 24;
constexpr std::size_t kLengthChars = 4;  // -128 to 127, a length's signed byte
constexpr std::size_t kTypeChars = 4;    // 0 to 4095, the 12 bits a style's type has
constexpr std::uint32_t kLargestType = 4095;
// The fields of the edit form that are hidden without -tooltech, by id, so
// that their place in the form does not matter: NAME, DELETE and TYPE
// always, MINLEN and MAXLEN too for a style whose type is not 0. Hidden
// fields keep the values they were filled with.
struct HiddenField {
  std::uint16_t id;
  bool typed_styles_only;
};
constexpr HiddenField kHiddenWithoutTooltech[] = {
    {field::kStyleName, false}, {field::kStyleDelete, false}, {field::kStyleType, false},
    {field::kMinLength, true},  {field::kMaxLength, true},
};

}  // namespace

std::uint16_t find_category(std::string_view text) {
  for (std::size_t i = 0; i < kStyleCategories.size(); ++i) {
    if (keyword_compare(text, kStyleCategories[i]) == 0) return static_cast<std::uint16_t>(i);
  }
  return 0;
}

void run_styles(MenuContext& context, std::string_view spec_directory, const std::optional<FileInfo>& user_file) {
  std::optional<StylesVisit> visit = StylesVisit::open(context.platform, spec_directory, context.report, user_file);
  if (!visit) return;
  StylesEditor editor(context, *visit);
  run_menu(context.screen, context.menus.styles, editor, &StylesEditor::styles_menu_handler);
}

HandlerResult StylesEditor::styles_menu_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) pick_name_.clear();
  if (const auto answer = start_or_leave_table_editor(context_.screen, event, leave, visit_.unsaved)) return *answer;
  MenuSet& menus = context_.menus;
  switch (menu.current_id) {
    case command::kStyleModify: modify(); break;
    case command::kStyleOrder:
      if (run_menu(context_.screen, menus.order, *this, &StylesEditor::order_styles_handler) ==
          MenuOutcome::kAccepted) {
        visit_.unsaved = true;
      }
      break;
    case command::kStyleSave:
      // A failure has been shown; a backup that could not be made, or
      // what took the save lock's name, is told.
      if (const std::optional<std::string> notice =
              visit_.save() ? visit_.backup_notice() : visit_.lock_refusal_notice()) {
        context_.screen.notice(*notice);
        context_.screen.read_key();
      }
      break;
    default: break;
  }
  return HandlerResult::kStay;
}

void StylesEditor::modify() {
  MenuSet& menus = context_.menus;
  if (run_menu(context_.screen, menus.which_style, *this, &StylesEditor::which_style_handler) !=
          MenuOutcome::kAccepted ||
      !selected_style_) {
    return;
  }
  MenuDef& form = menus.style_edit;
  const MenuOutcome edited = run_menu(context_.screen, form, *this, &StylesEditor::modify_style_handler);
  for (FieldItem& f : form.fields) f.hidden = false;  // however the form ended
  if (edited == MenuOutcome::kAccepted) visit_.unsaved = true;
}

void StylesEditor::build_order_list() {
  order_list_.clear();
  order_list_.reserve(visit_.entries.size());
  for (const StyleEntry& e : visit_.entries) order_list_.push_back(e.name);
}

std::optional<std::size_t> StylesEditor::find_style(std::string_view name) const {
  const auto& entries = visit_.entries;
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const StyleEntry& e) { return e.name == name; });
  if (it == entries.end()) return std::nullopt;
  return static_cast<std::size_t>(it - entries.begin());
}

HandlerResult StylesEditor::which_style_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) {
    build_order_list();
    // Not emptied: the field offers the name picked last in this menu.
    const Screen& screen = context_.screen;
    bind_list_pick(menu, field::kWhichStyle, context_.menus.value(1), pick_name_, kNameChars, order_list_,
                   pick_window_above_menu(screen, kStylesHeaderRows));
    return HandlerResult::kRun;
  }
  // The first style of that name in table order; none is no error.
  selected_style_ = leave ? std::nullopt : find_style(pick_name_);
  return HandlerResult::kEnd;
}

HandlerResult StylesEditor::modify_style_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) {
    const bool typed = visit_.entries[*selected_style_].type != 0;
    for (const HiddenField& h : kHiddenWithoutTooltech) {
      menu.field(h.id).hidden = !context_.tooltech && (typed || !h.typed_styles_only);
    }
    fill_modify_form(menu);
    return HandlerResult::kRun;
  }
  if (leave) return HandlerResult::kEnd;
  // A type the file cannot keep is refused where it was typed.
  if (parse_decimal(type_) > kLargestType) {
    context_.report(kErrorTypeOutOfRange);
    return HandlerResult::kStay;
  }
  store_modify_form(menu);
  return HandlerResult::kEnd;
}

void StylesEditor::fill_modify_form(MenuDef& form) {
  const StyleEntry& style = visit_.entries[*selected_style_];
  MenuSet& menus = context_.menus;
  const Screen& screen = context_.screen;
  second_name_ = style.name;
  bind_text_field(form, field::kStyleName, menus.value(1), second_name_, kNameChars);
  // A number the file holds without a name shows as the number.
  shown_category_ = style.category < kStyleCategories.size() ? std::string(kStyleCategories[style.category])
                                                             : std::to_string(style.category);
  category_ = shown_category_;
  bind_list_pick(form, field::kCategory, menus.value(2), category_, kNameChars, categories_,
                 pick_window_above_menu(screen, kStylesHeaderRows));
  // Signed and whole, even where that takes 4 characters (-128, 4095).
  min_length_ = std::to_string(style.min_length);
  max_length_ = std::to_string(style.max_length);
  type_ = std::to_string(static_cast<std::int16_t>(style.type));
  bind_text_field(form, field::kMinLength, menus.value(3), min_length_, kLengthChars);
  bind_text_field(form, field::kMaxLength, menus.value(4), max_length_, kLengthChars);
  bind_text_field(form, field::kStyleType, menus.value(5), type_, kTypeChars);
  form.field(field::kAutostyle).current_choice = choice::yes_or_no((style.style_flags & kAutostyleFlag) != 0);
  form.field(field::kStyleDelete).current_choice = choice::yes_or_no(style.deleted);
}

void StylesEditor::store_modify_form(const MenuDef& form) {
  // Every field, the hidden ones too: they still hold what the form was
  // filled with. Nothing is checked; the number texts keep their low bits.
  StyleEntry& style = visit_.entries[*selected_style_];
  style.name = second_name_;
  style.type = static_cast<std::uint16_t>(parse_decimal(type_));
  style.min_length = static_cast<std::int8_t>(static_cast<std::uint8_t>(parse_decimal(min_length_)));
  style.max_length = static_cast<std::int8_t>(static_cast<std::uint8_t>(parse_decimal(max_length_)));
  const bool autostyle = form.field(field::kAutostyle).current_choice == choice::kYes;
  style.style_flags =
      static_cast<std::uint16_t>((style.style_flags & ~kAutostyleFlag) | (autostyle ? kAutostyleFlag : 0));
  style.deleted = form.field(field::kStyleDelete).current_choice == choice::kYes;
  // A category without a name keeps its number unless another is typed.
  if (category_ != shown_category_) style.category = find_category(category_);
}

HandlerResult StylesEditor::order_styles_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) {
    build_order_list();
    const Screen& screen = context_.screen;
    const PickWindow window = pick_window_above_menu(screen, kStylesHeaderRows);
    second_name_.clear();
    bind_list_pick(menu, field::kOrderMove, context_.menus.value(1), pick_name_, kNameChars, order_list_, window);
    bind_list_pick(menu, field::kOrderTarget, context_.menus.value(2), second_name_, kNameChars, order_list_, window);
    return HandlerResult::kRun;
  }
  if (leave) return HandlerResult::kEnd;
  const std::optional<std::size_t> moved = find_style(pick_name_);
  const std::optional<std::size_t> target = find_style(second_name_);
  if (!moved || !target) {
    context_.report(kErrorNoSuchStyle);
    return HandlerResult::kStay;  // open for a correction or a cancel
  }
  // Whole entries move: the new table order is the next file's search order.
  const bool after = menu.field(field::kOrderPlace).current_choice == choice::kAfter;
  auto& entries = visit_.entries;
  const auto from = entries.begin() + static_cast<std::ptrdiff_t>(*moved);
  const auto to = entries.begin() + static_cast<std::ptrdiff_t>(*target);
  if (*moved < *target) {
    std::rotate(from, from + 1, after ? to + 1 : to);
  } else if (*moved > *target) {
    std::rotate(after ? to + 1 : to, from, from + 1);
  }
  build_order_list();
  return HandlerResult::kEnd;
}

}  // namespace bk
