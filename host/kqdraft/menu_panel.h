// kqdraft's menu panel: the current menu of the innermost open menu block as buttons,
// lit and greyed as the dialogue stand-in holds them, labelled from the product
// folder's menu labels (dlg/menus.lbl).
//
// The stand-in knows a menu only by its number and the items its commands light and
// grey; which items a menu has is what the labels resource lists, one line an item
// ("BLOCK MENU FIELD ITEM "English" ["Japanese"]"), so the panel shows a menu's listed
// items, field by field. A label the resource lacks shows as the item's numbers. A
// button gives the menu item (attention kind 5, its field and item) to the wait.
#ifndef KQ_HOST_KQDRAFT_MENU_PANEL_H
#define KQ_HOST_KQDRAFT_MENU_PANEL_H

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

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
  // Told of a button's press: field and item.
  std::function<void(int32_t field, int32_t item)> on_item;

 private:
  MenuLabels labels_;
  QLabel* title_ = nullptr;
  QWidget* body_ = nullptr;
  std::map<std::pair<int32_t, int32_t>, QPushButton*> buttons_;
  int32_t block_ = -1, menu_ = -1;  // the menu the buttons are of
};

}  // namespace kq::draft

#endif
