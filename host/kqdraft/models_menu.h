// kqdraft's Models menu: the models open in the system and the drawings of the drawing
// manager, and the raster of the current model.
//
//   New model            model-open, then model-active of the model it opened
//   Make current  >      model-current N        (one entry per open model)
//   Make active   >      model-active N
//   Close         >      model-close N
//   File drawing...      dwg-file VOLUME GROUP USER ID   (the active model)
//   Call drawing...      dwg-call 1 VOLUME GROUP USER ID, then model-active of the
//                        model it called
//   Load raster...       host-load PATH X Y 1 25.4 V1:\KTOLVA  (placed at the lower
//                        left of the model's raster element, else at the origin)
//   Save raster...       host-save-f PATH
//   Show raster          the raster picture drawn beneath the drawing, or not
//
// Each entry runs host action lines through MainWindow::run_line, as a session line
// would, and so is refused while a command runs. A name the person keys in (volume,
// group, user, drawing id) or a file chosen becomes one word of an action line: a name
// that is empty, too long, or holds a blank, a quote or a control character is refused
// with a message before anything runs, and a file must lie in a drive folder of the
// product root (V1:\... is root/v1/...), given to the raster library in drive form.
#ifndef KQ_HOST_KQDRAFT_MODELS_MENU_H
#define KQ_HOST_KQDRAFT_MODELS_MENU_H

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace kq::draft {

class MainWindow;

// A stored drawing's name as the drawing manager files and calls it.
struct DrawingName {
  int32_t volume = 1;
  QString group, user, id;
};

// Why a keyed-in name cannot be a word of an action line (empty when it can): at most
// `most` bytes, at least one, no blank, quote or control character.
QString name_refusal(const QString& what, const QString& name, int most);
// The drive form of a host file under the product root (root/v1/A/B.RST ->
// V1:\A\B.RST); empty when the file lies outside every drive folder of the root or the
// path cannot be a word of an action line.
std::string drive_form(const std::string& root, const std::string& host_path);
// The models open now (slots in use, in order).
std::vector<int32_t> open_models();

class ModelsMenu : public QObject {
 public:
  ModelsMenu(MainWindow& window, QMenu* menu);

  // Asks the person for a drawing's name (a small dialog); false when cancelled. Tests
  // answer in its place.
  std::function<bool(const QString& title, DrawingName& name)> ask_drawing;
  // Asks the person for a file to read (save false) or write; empty when cancelled.
  std::function<QString(const QString& title, bool save)> ask_file;

  // The entries, as a person chooses them.
  void new_model();
  void make_current(int32_t m);
  void make_active(int32_t m);
  void close_model(int32_t m);
  void file_drawing();
  void call_drawing();
  void load_raster();
  void save_raster();

  QAction* action(const char* name) const;  // by object name, e.g. "models-new"
  QMenu* menu() const { return menu_; }

 private:
  void fill_model_lists();
  // Runs line; when it opened a model, makes that one active. The model opened, or 0.
  int32_t run_opening(const std::string& line);
  bool drawing_words(const QString& title, DrawingName& name, std::string& words);
  // Asks for a raster file and runs "ACTION DRIVE-PATH REST", saying how it went.
  void run_raster_line(bool save, const char* action, const std::string& rest);

  MainWindow& window_;
  QMenu* menu_;
  QMenu* current_ = nullptr;
  QMenu* active_ = nullptr;
  QMenu* close_ = nullptr;
};

}  // namespace kq::draft

#endif
