// kqdraft's menu panel. See menu_panel.h.
#include "host/kqdraft/menu_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>

#include "platform/dialogue/dialogue.h"

namespace kq::draft {

namespace {

// The next double-quoted text of line from at; false when there is none.
bool quoted(const std::string& line, size_t& at, std::string& out) {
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
  new QVBoxLayout(body_);
  layout->addWidget(body_);
  layout->addStretch(1);
}

void MenuPanel::refresh() {
  const int32_t block = kq_dlg_block_current(0), menu = DLM_menu_getid();
  if (block != block_ || menu != menu_) {
    // Another menu: its buttons anew, one group a field.
    block_ = block, menu_ = menu;
    for (auto& [key, b] : buttons_) b->deleteLater();
    buttons_.clear();
    for (QObject* child : body_->children())
      if (auto* box = qobject_cast<QGroupBox*>(child)) box->deleteLater();
    title_->setText(block == 0 ? QString("no menu") : QString("menu %1 of block %2").arg(menu).arg(block));
    QGroupBox* box = nullptr;
    int32_t field = 0;
    for (auto it = labels_.lower_bound({block, menu, 0, 0}); it != labels_.end(); ++it) {
      const auto& [b, m, f, i] = it->first;
      if (b != block || m != menu) break;
      if (f != field || box == nullptr) {
        field = f;
        box = new QGroupBox(QString("field %1").arg(f), body_);
        new QVBoxLayout(box);
        body_->layout()->addWidget(box);
      }
      const MenuLabel& l = it->second;
      QString text = l.english.isEmpty() ? QString("%1.%2").arg(f).arg(i) : l.english;
      if (!l.japanese.isEmpty()) text += "  " + l.japanese;
      auto* button = new QPushButton(text, box);
      button->setObjectName(QString("menu-%1-%2").arg(f).arg(i));
      button->setCheckable(true);
      const int32_t ff = f, ii = i;
      connect(button, &QPushButton::clicked, this, [this, ff, ii] {
        if (on_item) on_item(ff, ii);
        refresh();
      });
      box->layout()->addWidget(button);
      buttons_[{f, i}] = button;
    }
  }
  for (auto& [key, button] : buttons_) {
    button->setChecked(DLM_menu_query(key.first) == key.second);
    button->setEnabled(kq_menu_item_enabled(-1, key.first, key.second) != 0);
  }
}

QPushButton* MenuPanel::button(int32_t field, int32_t item) const {
  auto it = buttons_.find({field, item});
  return it == buttons_.end() ? nullptr : it->second;
}

}  // namespace kq::draft
