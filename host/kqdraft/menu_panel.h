// kqdraft's menu panel: the current menu of the innermost open menu block as buttons,
// lit and greyed as the dialogue stand-in holds them, labelled from the product
// folder's menu labels (dlg/menus.lbl).
//
// The stand-in knows a menu only by its number and the items its commands light and
// grey; which items a menu has is what the labels resource lists, one line an item
// ("BLOCK MENU FIELD ITEM "English" ["Japanese"]"), so the panel shows a menu's listed
// items, field by field. A label the resource lacks shows as the item's numbers. A
// button gives the menu item (attention kind 5, its field and item) to the wait.
//
// Below the current menu the panel keeps the menus the command showed before it in the
// same menu block, the way back to them (the root menu, then the menu chosen in it, ...;
// a menu made current again drops those after it), as a draughtsman sees the menus of
// the levels he came through; a button of one of them gives its item naming its menu, so
// the command unwinds to that menu's level and runs it there.
#ifndef KQ_HOST_KQDRAFT_MENU_PANEL_H
#define KQ_HOST_KQDRAFT_MENU_PANEL_H

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QLabel;

namespace kq::draft {

struct MenuLabel {
  QString english, japanese;
};
// Block, menu, field, item -> the item's labels.
using MenuLabels = std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, MenuLabel>;

// Reads a labels resource; lines that do not read are skipped, each said in bad (its
// line number and text) when given. A file that cannot be read gives no labels.
MenuLabels read_menu_labels(const std::string& path, std::string* bad = nullptr);

class MenuPanel : public QWidget {
 public:
  explicit MenuPanel(QWidget* parent = nullptr);
  void set_labels(MenuLabels labels) { labels_ = std::move(labels); }
  // Shows the current menu as the stand-in holds it now.
  void refresh();
  // The button of an item of the menu shown, null when the menu has none.
  QPushButton* button(int32_t field, int32_t item) const;
  // The button of an item of an earlier menu of the command, null when none is shown.
  QPushButton* earlier_button(int32_t menu, int32_t field, int32_t item) const;
  // The earlier menus shown, the first (outermost) first.
  const std::vector<int32_t>& earlier() const { return path_; }
  // Told of a button's press: field and item (of the current menu).
  std::function<void(int32_t field, int32_t item)> on_item;
  // Told of a press of an earlier menu's button: its menu, field and item.
  std::function<void(int32_t menu, int32_t field, int32_t item)> on_earlier_item;

 private:
  MenuLabels labels_;
  QLabel* title_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* earlier_body_ = nullptr;
  std::map<std::pair<int32_t, int32_t>, QPushButton*> buttons_;
  std::map<std::tuple<int32_t, int32_t, int32_t>, QPushButton*> earlier_buttons_;
  std::vector<int32_t> path_;       // the earlier menus of the block, outermost first
  int32_t block_ = -1, menu_ = -1;  // the menu the buttons are of

  // Adds the listed items of a menu to parent as a group a field; told of each button.
  void add_menu(QWidget* parent, int32_t block, int32_t menu, const std::function<void(int32_t, int32_t, QPushButton*)>& made);
};

}  // namespace kq::draft

#endif
