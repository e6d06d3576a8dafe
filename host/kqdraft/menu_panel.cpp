// kqdraft's menu panel. See menu_panel.h.
#include "host/kqdraft/menu_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "platform/dialogue/dialogue.h"

namespace kq::draft {

namespace {

// The next double-quoted text of line from at; false when there is none.
bool quoted(const std::string& line, size_t& at, std::string& out) {
  // On failure both at and out stay as they were. On success at moves just past the closing quote,
  // so a second call with the same at finds the next quoted text of the line. A quote cannot be
  // escaped inside a text.
  const size_t open = line.find('"', at);
  if (open == std::string::npos) return false;
  const size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return false;
  out = line.substr(open + 1, close - open - 1);
  at = close + 1;
  return true;
}

}  // namespace

MenuLabels read_menu_labels(const std::string& path, std::string* bad) {
  MenuLabels out;
  std::ifstream in(path);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // getline takes off only the line feed, so a file with CR LF line ends would otherwise carry
    // the CR into the text reported in bad.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    int b = 0, m = 0, f = 0, i = 0, used = 0;
    std::string english, japanese;
    size_t at = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %d %n", &b, &m, &f, &i, &used) != 4 || b < 0 || m < 0 || f < 1 || i < 1 ||
        (at = static_cast<size_t>(used), !quoted(line, at, english))) {
      if (bad != nullptr) *bad += std::to_string(number) + ": " + line + "\n";
      continue;
    }
    // The second text is optional, so the result is not looked at: without one, japanese stays
    // empty and add_menu leaves it off the button. A later line with the same four numbers
    // replaces the earlier labels.
    quoted(line, at, japanese);
    out[{b, m, f, i}] = {QString::fromStdString(english), QString::fromUtf8(japanese.c_str())};
  }
  return out;
}

MenuPanel::MenuPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("menu-panel");
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName("menu-title");
  layout->addWidget(title_);
  body_ = new QWidget(this);
  // A layout constructed on a widget installs itself there; add_menu relies on this, as it adds
  // its groups through parent->layout().
  new QVBoxLayout(body_);
  layout->addWidget(body_);
  earlier_body_ = new QWidget(this);
  earlier_body_->setObjectName("earlier-menus");
  new QVBoxLayout(earlier_body_);
  layout->addWidget(earlier_body_);
  layout->addStretch(1);
}

void MenuPanel::add_menu(QWidget* parent, int32_t block, int32_t menu,
                         const std::function<void(int32_t, int32_t, QPushButton*)>& made) {
  QGroupBox* box = nullptr;
  int32_t field = 0;
  // The map is sorted by block, menu, field and item, so a menu's items lie together. Fields and
  // items read from the resource start at 1, so the key with two zeros lands on the first of them,
  // and the first key of another menu ends the loop.
  for (auto it = labels_.lower_bound({block, menu, 0, 0}); it != labels_.end(); ++it) {
    const auto& [b, m, f, i] = it->first;
    if (b != block || m != menu) break;
    // Items come sorted by field, so a change of field is enough to start a new group: items 1.1,
    // 1.2 and 2.1 give two boxes. The null test covers the very first item.
    if (f != field || box == nullptr) {
      field = f;
      box = new QGroupBox(QString("field %1").arg(f), parent);
      new QVBoxLayout(box);
      parent->layout()->addWidget(box);
    }
    const MenuLabel& l = it->second;
    QString text = l.english.isEmpty() ? QString("%1.%2").arg(f).arg(i) : l.english;
    if (!l.japanese.isEmpty()) text += "  " + l.japanese;
    auto* button = new QPushButton(text, box);
    button->setObjectName(QString("menu-%1-%2-%3").arg(menu).arg(f).arg(i));
    button->setCheckable(true);
    box->layout()->addWidget(button);
    made(f, i, button);
  }
}

void MenuPanel::refresh() {
  const int32_t block = kq_dlg_block_current(0), menu = DLM_menu_getid();
  // The buttons are rebuilt only when the block or menu has changed; otherwise just their lit and
  // enabled states are brought up to date at the end.
  if (block != block_ || menu != menu_) {
    // The way back: the menu left joins the earlier menus, unless it is one of them or
    // the menu now current is (which drops those after it); another block starts anew.
    if (block != block_ || block == 0) {
      path_.clear();
    } else if (auto at = std::find(path_.begin(), path_.end(), menu); at != path_.end()) {
      // For example, going from menu 1 to 2 to 3 leaves 1, 2 in path_; going back to 2 then erases
      // from 2 onwards and leaves 1.
      path_.erase(at, path_.end());
    } else if (menu_ >= 0) {
      path_.push_back(menu_);
    }
    block_ = block, menu_ = menu;
    // The refresh may have been called from the click of one of these buttons, so they are deleted
    // later, once control is back in the event loop, and not under their own signal. The maps are
    // emptied at once so that no lookup finds a button about to go.
    for (auto& [key, b] : buttons_) b->deleteLater();
    buttons_.clear();
    earlier_buttons_.clear();
    // The earlier menus' buttons go with their group boxes here. The casts pass over the layout,
    // which is also a child and must stay for the next menu. As deleteLater only schedules, the
    // child list does not change while it is walked.
    for (QWidget* area : {body_, earlier_body_})
      for (QObject* child : area->children())
        if (qobject_cast<QGroupBox*>(child) != nullptr || qobject_cast<QLabel*>(child) != nullptr) child->deleteLater();
    title_->setText(block == 0 ? QString("no menu") : QString("menu %1 of block %2").arg(menu).arg(block));
    add_menu(body_, block, menu, [this](int32_t f, int32_t i, QPushButton* button) {
      // This replaces the three-number name given by add_menu, which the earlier menus' buttons
      // keep, so the two sets stay apart by name.
      button->setObjectName(QString("menu-%1-%2").arg(f).arg(i));
      connect(button, &QPushButton::clicked, this, [this, f, i] {
        if (on_item) on_item(f, i);
        refresh();
      });
      buttons_[{f, i}] = button;
    });
    // The earlier menus, the nearest first.
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
      // The number is copied because the click handlers below keep it, and path_ changes with
      // later refreshes.
      const int32_t m = *it;
      auto* heading = new QLabel(QString("earlier: menu %1 of block %2").arg(m).arg(block), earlier_body_);
      earlier_body_->layout()->addWidget(heading);
      add_menu(earlier_body_, block, m, [this, m](int32_t f, int32_t i, QPushButton* button) {
        connect(button, &QPushButton::clicked, this, [this, m, f, i] {
          if (on_earlier_item) on_earlier_item(m, f, i);
          refresh();
        });
        earlier_buttons_[{m, f, i}] = button;
      });
    }
  }
  for (auto& [key, button] : buttons_) {
    // One item at most is lit in a field, the one the query gives. The buttons are checkable, so a
    // click flips them by itself; setting the state here puts that right, and it does not emit
    // clicked, so no item is given again.
    button->setChecked(DLM_menu_query(key.first) == key.second);
    button->setEnabled(kq_menu_item_enabled(-1, key.first, key.second) != 0);
  }
  for (auto& [key, button] : earlier_buttons_) {
    const auto& [m, f, i] = key;
    button->setChecked(false);
    button->setEnabled(kq_menu_item_enabled(m, f, i) != 0);
  }
}

QPushButton* MenuPanel::earlier_button(int32_t menu, int32_t field, int32_t item) const {
  auto it = earlier_buttons_.find({menu, field, item});
  return it == earlier_buttons_.end() ? nullptr : it->second;
}

// The pointer holds only until a refresh finds another menu or block, which deletes the buttons;
// look it up again after that.
QPushButton* MenuPanel::button(int32_t field, int32_t item) const {
  auto it = buttons_.find({field, item});
  return it == buttons_.end() ? nullptr : it->second;
}

}  // namespace kq::draft
