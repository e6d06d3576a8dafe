// kqdraft's Models menu. See models_menu.h.
#include "host/kqdraft/models_menu.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <cstdio>
#include <filesystem>
#include <set>

#include "host/kqdraft/drawing_area.h"
#include "host/kqdraft/raster_layer.h"
#include "host/kqdraft/window.h"
#include "kq/blocks.h"
#include "kq/kqraster.h"
#include "kq/md_slot.h"

namespace kq::draft {

namespace {

constexpr int kMaxDrivePath = 259;  // the longest drive-form path the system speaks

// Works on bytes: those of 0x80 and above, as in UTF-8 text, pass. The unsigned type matters,
// since as negative values they would fall under the test for blanks. An empty string is refused,
// as it could not stand as a word.
bool word_safe(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'') return false;
  return !s.empty();
}

// Whether the action's result line ("NAME -> R ...") gives 0.
bool said_done(const std::string& said, const std::string& name) {
  // The 4 is the length of " -> ". For "dwg-file -> 0 (...)" the first 12 characters are compared
  // and the number is read from there. The comparison comes first, so the scan starts only in a
  // string known to be that long.
  int rc = -1;
  return said.compare(0, name.size() + 4, name + " -> ") == 0 && std::sscanf(said.c_str() + name.size() + 4, "%d", &rc) == 1 &&
         rc == 0;
}

// The small dialog of a drawing's name: volume, group, user, drawing id.
bool drawing_dialog(QWidget* parent, const QString& title, DrawingName& name) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* form = new QFormLayout(&dialog);
  auto* volume = new QSpinBox(&dialog);
  volume->setRange(1, 99);
  volume->setValue(name.volume);
  auto* group = new QLineEdit(name.group, &dialog);
  group->setMaxLength(4);
  auto* user = new QLineEdit(name.user, &dialog);
  user->setMaxLength(6);
  auto* id = new QLineEdit(name.id, &dialog);
  id->setMaxLength(40);
  form->addRow("Volume", volume);
  form->addRow("Group", group);
  form->addRow("User", user);
  form->addRow("Drawing", id);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // The name is written only after OK; on Cancel the caller's values stay as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  name.volume = volume->value();
  name.group = group->text();
  name.user = user->text();
  name.id = id->text();
  return true;
}

}  // namespace

QString name_refusal(const QString& what, const QString& name, int most) {
  // The limit counts UTF-8 bytes, not characters: two Japanese characters of three bytes each make
  // 6 and are too long for a limit of 4.
  const std::string bytes = name.toStdString();
  // Tested before word_safe, which would refuse an empty name too, but with a message about blanks
  // and quotes.
  if (bytes.empty()) return QString("no %1 given").arg(what);
  if (static_cast<int>(bytes.size()) > most) return QString("the %1 is longer than %2 characters").arg(what).arg(most);
  if (!word_safe(bytes)) return QString("the %1 cannot hold blanks, quotes or control characters").arg(what);
  return QString();
}

std::string drive_form(const std::string& root, const std::string& host_path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Both paths are brought to the same form, with links and dots resolved, so that they can be
  // compared part by part. The weak form accepts a path whose last parts do not exist yet, as with
  // a raster about to be saved. Errors come back in ec and give an empty result.
  const fs::path base = fs::weakly_canonical(fs::path(root), ec);
  if (ec) return std::string();
  const fs::path file = fs::weakly_canonical(fs::path(host_path), ec);
  if (ec) return std::string();
  const fs::path rel = file.lexically_relative(base);
  if (rel.empty() || rel.is_absolute()) return std::string();
  std::string out;
  for (const fs::path& part : rel) {
    const std::string s = part.string();
    // A leading ".." means the file lies outside the root, and "." that it is the root itself. A
    // backslash within a host name would read as a folder separator in the drive form.
    if (s == ".." || s == "." || !word_safe(s) || s.find('\\') != std::string::npos) return std::string();
    // For root/v1/A/B.RST the parts v1, A and B.RST build up V1: then V1:\A then V1:\A\B.RST. Only
    // the drive is put in capitals; the other parts keep their case, as the host's file names may
    // depend on it.
    if (out.empty()) {
      // The drive: a letter or a volume name, the folder's name under the root.
      std::string drive;
      for (char c : s) drive += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out = drive + ":";
    } else {
      out += "\\" + s;
    }
  }
  // Without a backslash there was only one part, so the file lies directly in the root and in no
  // drive folder: x.rst would have become X.RST: here.
  if (out.find('\\') == std::string::npos || out.size() > kMaxDrivePath) return std::string();
  return out;
}

std::vector<int32_t> open_models() {
  std::vector<int32_t> out;
  // Slots are numbered from 1 and may have gaps, so each is tested. The bound of 1000 holds
  // whatever MD.w[0] says.
  for (int32_t m = 1; m <= MD.w[0] && m <= 1000; ++m)
    if (kq_md_valid(m)) out.push_back(m);
  return out;
}

// The menu is the QObject parent, so this object is deleted with it. Both askers get their dialogs
// here and can be replaced afterwards; the methods below go through them and never open a dialog
// directly.
ModelsMenu::ModelsMenu(MainWindow& window, QMenu* menu) : QObject(menu), window_(window), menu_(menu) {
  ask_drawing = [this](const QString& title, DrawingName& name) { return drawing_dialog(&window_, title, name); };
  ask_file = [this](const QString& title, bool save) {
    const QString start = QString::fromStdString(window_.context().root + "/v1");
    return save ? QFileDialog::getSaveFileName(&window_, title, start) : QFileDialog::getOpenFileName(&window_, title, start);
  };
  auto add = [this](const char* label, const char* name, void (ModelsMenu::*entry)()) {
    QAction* a = menu_->addAction(label);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, entry] { (this->*entry)(); });
    return a;
  };
  add("&New model", "models-new", &ModelsMenu::new_model);
  current_ = menu_->addMenu("Make &current");
  active_ = menu_->addMenu("Make &active");
  close_ = menu_->addMenu("C&lose");
  menu_->addSeparator();
  add("&File drawing...", "models-file", &ModelsMenu::file_drawing);
  add("C&all drawing...", "models-call", &ModelsMenu::call_drawing);
  menu_->addSeparator();
  add("&Load raster...", "models-raster-load", &ModelsMenu::load_raster);
  add("&Save raster...", "models-raster-save", &ModelsMenu::save_raster);
  QAction* show = menu_->addAction("Show &raster");
  show->setObjectName("models-raster-show");
  show->setCheckable(true);
  // Checked before the signal is connected, so setting up the menu makes no call to the window's
  // drawing area.
  show->setChecked(true);
  connect(show, &QAction::toggled, this, [this](bool on) { window_.drawing()->set_raster_shown(on); });
  // The lists are built anew each time the menu is about to open, since session lines can open and
  // close models too. The call below fills them once now, so that action() finds the entries
  // before the menu has ever been shown.
  connect(menu_, &QMenu::aboutToShow, this, [this] { fill_model_lists(); });
  fill_model_lists();
}

QAction* ModelsMenu::action(const char* name) const {
  // The search goes down into the submenus, so an entry such as models-close-3 is found too,
  // provided model 3 was open when the lists were last filled.
  for (QAction* a : menu_->findChildren<QAction*>())
    if (a->objectName() == name) return a;
  return nullptr;
}

void ModelsMenu::fill_model_lists() {
  const bool free = !window_.busy();
  // Showing the raster runs no action line, so it stays available while a command runs.
  for (QAction* a : menu_->actions()) a->setEnabled(free || a->objectName() == "models-raster-show");
  const struct {
    QMenu* menu;
    const char* name;
    void (ModelsMenu::*entry)(int32_t);
  } lists[] = {{current_, "models-current-%1", &ModelsMenu::make_current},
               {active_, "models-active-%1", &ModelsMenu::make_active},
               {close_, "models-close-%1", &ModelsMenu::close_model}};
  for (const auto& l : lists) {
    // Clearing deletes the old entries, which belong to the submenu; a pointer got from action()
    // for one of them does not outlast this.
    l.menu->clear();
    l.menu->setEnabled(free);
    for (int32_t m : open_models()) {
      QString label = QString("Model %1").arg(m);
      // The two marks are independent: one model may carry both, or neither.
      if (m == MD.w[2]) label += " (current)";
      if (m == MD.w[3]) label += " (active)";
      QAction* a = l.menu->addAction(label);
      a->setObjectName(QString(l.name).arg(m));
      const auto entry = l.entry;
      // The method and the model number are captured by value, as l and the list it comes from are
      // gone when the entry is chosen.
      connect(a, &QAction::triggered, this, [this, entry, m] { (this->*entry)(m); });
    }
  }
}

// The new model's number is found by comparing the open models before and after the line. With 1
// and 3 open before, and 1, 2 and 3 after, it is 2: a freed slot may be used again, so the new one
// need not be the last. A result of 0 covers both a line that did not run and one that opened
// nothing, and no model-active line has run then.
int32_t ModelsMenu::run_opening(const std::string& line) {
  const std::vector<int32_t> before = open_models();
  if (window_.run_line(line) != 0) return 0;
  const std::set<int32_t> had(before.begin(), before.end());
  for (int32_t m : open_models())
    if (had.count(m) == 0) {
      window_.run_line("model-active " + std::to_string(m));
      return m;
    }
  return 0;
}

void ModelsMenu::new_model() {
  if (const int32_t m = run_opening("model-open"); m != 0) window_.say(QString("model %1 opened and made active").arg(m));
}

void ModelsMenu::make_current(int32_t m) { window_.run_line("model-current " + std::to_string(m)); }

void ModelsMenu::make_active(int32_t m) { window_.run_line("model-active " + std::to_string(m)); }

void ModelsMenu::close_model(int32_t m) { window_.run_line("model-close " + std::to_string(m)); }

bool ModelsMenu::drawing_words(const QString& title, DrawingName& name, std::string& words) {
  // Asked before the dialog opens, so that nobody fills in a name only to have the line refused.
  if (window_.busy()) {
    window_.say("a command is running: end it first");
    return false;
  }
  if (!ask_drawing || !ask_drawing(title, name)) return false;
  // The first name refused is the one reported, and words stays untouched. A cancelled dialog, by
  // contrast, ends without a message.
  for (const auto& [what, text, most] : {std::tuple<const char*, QString, int>{"group", name.group, 4},
                                         {"user", name.user, 6},
                                         {"drawing id", name.id, 20}}) {
    const QString refusal = name_refusal(what, text, most);
    if (!refusal.isEmpty()) {
      window_.show_error(refusal);
      return false;
    }
  }
  // The dialog's own box keeps to this range, but ask_drawing can be replaced, so the volume is
  // tested here too.
  if (name.volume < 1 || name.volume > 99) {
    window_.show_error("the volume is a number from 1 to 99");
    return false;
  }
  // The checks above make each name exactly one word, so blanks are enough to part them: volume 1,
  // group A, user B and drawing C give "1 A B C".
  words = std::to_string(name.volume) + " " + name.group.toStdString() + " " + name.user.toStdString() + " " +
          name.id.toStdString();
  return true;
}

void ModelsMenu::file_drawing() {
  DrawingName name;
  std::string words;
  if (!drawing_words("File the active model as a drawing", name, words)) return;
  // A line that was not run ends here. One that ran may still have failed, which only its result
  // text tells. The text is held by reference, so it must be used before another line is run.
  if (window_.run_line("dwg-file " + words) != 0) return;
  // "dwg-file -> RC (result R, file status S)": filed when RC is 0.
  const std::string& said = window_.context().last_said;
  if (said_done(said, "dwg-file"))
    window_.say(QString("filed as %1").arg(QString::fromStdString(words)));
  else
    window_.show_error(QString("the drawing was not filed: %1").arg(QString::fromStdString(said)));
}

void ModelsMenu::call_drawing() {
  DrawingName name;
  std::string words;
  if (!drawing_words("Call a drawing as a new model", name, words)) return;
  // Here success is judged by a new model having appeared, not by the result text, which serves
  // only for the error message.
  if (const int32_t m = run_opening("dwg-call 1 " + words); m != 0)
    window_.say(QString("the drawing is model %1, made active").arg(m));
  else
    window_.show_error(QString("the drawing was not called: %1").arg(QString::fromStdString(window_.context().last_said)));
}

void ModelsMenu::load_raster() {
  // At the lower left of the model's raster element, when it has one.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // Both are set back to 0 so that the origin is used whatever the call left in them.
  if (!raster_extents(x0, x1, y0, y1)) x0 = y0 = 0;
  char at[96];
  // Seventeen digits let a double be read back exactly. The leading blank parts this from the
  // path, which run_raster_line joins to it directly; at the origin the text is " 0 0 1 25.4
  // V1:\KTOLVA".
  std::snprintf(at, sizeof at, " %.17g %.17g 1 25.4 V1:\\KTOLVA", x0, y0);
  run_raster_line(false, "host-load", at);
}

void ModelsMenu::save_raster() { run_raster_line(true, "host-save-f", ""); }

void ModelsMenu::run_raster_line(bool save, const char* action, const std::string& rest) {
  if (window_.busy()) return window_.say("a command is running: end it first");
  // A missing asker counts as a cancelled one: the file stays empty and nothing runs.
  const QString file = ask_file ? ask_file(save ? "Save the current model's raster" : "Load a raster into the current model", save)
                                : QString();
  if (file.isEmpty()) return;
  const std::string path = drive_form(window_.context().root, file.toStdString());
  if (path.empty())
    return window_.show_error("a raster file lies in a drive folder of the product folder, named without blanks or quotes");
  // The path comes from drive_form without blanks or quotes, so it stands as one word: saving
  // root/v1/A/B.RST runs "host-save-f V1:\A\B.RST".
  if (window_.run_line(std::string(action) + " " + path + rest) != 0) return;
  const std::string& said = window_.context().last_said;
  const QString name = QString::fromStdString(path);
  if (said_done(said, action))
    window_.say(save ? QString("the raster is saved as %1").arg(name) : QString("the raster %1 is loaded").arg(name));
  else
    window_.show_error(QString("the raster was not %1: %2").arg(save ? "saved" : "loaded").arg(QString::fromStdString(said)));
}

}  // namespace kq::draft
