// Window toolkit: the message, file and print dialogs, printing, help and cursors.
//
//   UI_uiapi_MessageDialog, UI_uiapi_FileDialog, UI_uiapi_PrintSetupDialog,
//   UI_uiapi_PrintObject, UI_uiapi_HelpControl, UI_uiapi_ObjectSetCursor,
//   UI_uiapi_ObjectUseCursor
//
// In scripted mode each dialog takes its answer from its queue (uiloom_hooks.h) and
// shows nothing; otherwise it is the platform's own dialog. Printing writes the
// object's text: to a plain UTF-8 file (the print-to-file record) or as a PDF page set
// (the print settings). Help files are HTML beside the resource file, with one anchor
// per topic: "contents" and "w<window number>".
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QFontMetricsF>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "platform/uiloom/toolkit.h"
#include "platform/uiloom/uiloom_hooks.h"

using namespace kq::ui;

namespace {

// The text on A4 pages of a PDF: a fixed-pitch font of 10 points, one line of the text
// a line of the page (a line too long for the page is cut at its right margin), the
// page number centred at the foot of each page. The number of pages, 0 on failure.
int print_pages(const QString& text, const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  pdf.setResolution(300);
  QPainter painter;
  if (!painter.begin(&pdf)) return 0;
  QFont mono("DejaVu Sans Mono");
  mono.setStyleHint(QFont::Monospace);
  mono.setFixedPitch(true);
  mono.setPointSizeF(10);
  painter.setFont(mono);
  const QFontMetricsF fm(mono, &pdf);
  const QRectF area = painter.viewport();
  const double step = fm.lineSpacing();
  const int per_page = std::max(1, static_cast<int>((area.height() - 2 * step) / step));
  const QStringList lines = text.split(QLatin1Char('\n'));
  const int pages = std::max(1, (static_cast<int>(lines.size()) + per_page - 1) / per_page);
  for (int page = 0; page < pages; ++page) {
    if (page > 0 && !pdf.newPage()) return 0;
    painter.setClipRect(area);
    for (int i = 0; i < per_page; ++i) {
      const int n = page * per_page + i;
      if (n >= lines.size()) break;
      painter.drawText(QPointF(0, fm.ascent() + i * step), lines[n]);
    }
    const QString number = QString::number(page + 1);
    painter.drawText(QPointF((area.width() - fm.horizontalAdvance(number)) / 2, area.height() - fm.descent()), number);
  }
  return painter.end() ? pages : 0;
}

QWidget* parent_widget(UI_HANDLE h) {
  Window* w = find_window(h);
  return w ? w->top.data() : nullptr;
}

}  // namespace

KQ_EXPORT int32_t UI_uiapi_MessageDialog(UI_MESSAGE* rec) {
  if (!rec || !rec->text) return -1;
  Toolkit& t = tk();
  int answer = UI_BTN_CANCEL;
  const char* how = "shown";
  if (t.scripted) {
    Answer a;
    if (take_answer(UI_ANSWER_MESSAGE, a)) {
      answer = a.value;
      how = "answered";
    } else {
      how = "no answer";
    }
  } else {
    QMessageBox box(rec->buttons == 4 ? QMessageBox::Question : QMessageBox::Information, "KQDMN",
                    screen_text(rec->text), QMessageBox::NoButton, parent_widget(rec->parent));
    if (rec->buttons == 4)
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else
      box.setStandardButtons(QMessageBox::Ok);
    int r = box.exec();
    answer = r == QMessageBox::Yes ? UI_BTN_YES : r == QMessageBox::No ? UI_BTN_NO
           : r == QMessageBox::Ok ? UI_BTN_OK : UI_BTN_CANCEL;
  }
  rec->answer = answer;
  log_call("MessageDialog(\"%s\", buttons %d, parent %s) -> %d (%s)", rec->text, rec->buttons,
           rec->parent ? "yes" : "none", answer, how);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_FileDialog(UI_FILEREC* rec) {
  if (!rec) return -1;
  Toolkit& t = tk();
  rec->chosen = nullptr;
  t.file_chosen.clear();
  bool chosen = false;
  if (t.scripted) {
    Answer a;
    if (take_answer(UI_ANSWER_FILE, a) && a.has_text) {
      t.file_chosen = a.text;
      chosen = true;
    }
  } else {
    QString title = screen_text(rec->title ? rec->title : "");
    QString dir = screen_text(rec->folder ? rec->folder : "");
    if (rec->name && *rec->name) dir = dir.isEmpty() ? screen_text(rec->name) : dir + "/" + screen_text(rec->name);
    QString filter = screen_text(rec->filter ? rec->filter : "");
    // A save dialog asks nothing about an existing file: the program asks its own
    // question (replace, append or cancel) when it has one.
    QString p = rec->kind == 2       ? QFileDialog::getExistingDirectory(parent_widget(rec->parent), title, dir)
                : rec->any_name == 3 ? QFileDialog::getSaveFileName(parent_widget(rec->parent), title, dir, filter,
                                                                  nullptr, QFileDialog::DontConfirmOverwrite)
                                   : QFileDialog::getOpenFileName(parent_widget(rec->parent), title, dir, filter);
    if (!p.isEmpty()) {
      t.file_chosen = p.toUtf8().toStdString();
      chosen = true;
    }
  }
  if (chosen) rec->chosen = t.file_chosen.c_str();
  log_call("FileDialog(title \"%s\", folder \"%s\", any name %d) -> %s", rec->title ? rec->title : "",
           rec->folder ? rec->folder : "", rec->any_name, chosen ? t.file_chosen.c_str() : "cancelled");
  log_call("FileDialog filter \"%s\"", rec->filter ? rec->filter : "");
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_PrintSetupDialog(int32_t mode, UI_PRINTSETTINGS* settings) {
  if (!settings) return -1;
  Toolkit& t = tk();
  bool ok = false;
  if (t.scripted) {
    Answer a;
    if (take_answer(UI_ANSWER_PRINT, a) && a.value == 1) {
      ok = true;
      std::snprintf(settings->output, sizeof settings->output, "%s", a.text.c_str());
    }
  } else {
    QString p = QFileDialog::getSaveFileName(nullptr, "PDF", QString(), "PDF (*.pdf)");
    if (!p.isEmpty()) {
      ok = true;
      std::snprintf(settings->output, sizeof settings->output, "%s", p.toUtf8().constData());
    }
  }
  if (ok) {
    settings->record = UI_PRINT_SETTINGS;
    settings->chosen = 1;
    t.last_pdf = settings->output;
  }
  log_call("PrintSetupDialog(%d) -> %s", mode, ok ? settings->output : "cancelled");
  return ok ? 0 : 1;
}

KQ_EXPORT int32_t UI_uiapi_PrintObject(UI_HANDLE object, void* record) {
  Object* o = find_object(object);
  if (!o || !record) return -1;
  const int32_t first = *static_cast<const int32_t*>(record);
  if (first == UI_PRINT_TO_FILE) {  // print to a file: the text as it stands, UTF-8
    const UI_PRINTFILE* pf = static_cast<const UI_PRINTFILE*>(record);
    char path[sizeof pf->path];
    std::memcpy(path, pf->path, sizeof path);
    path[sizeof path - 1] = 0;
    FILE* f = std::fopen(path, "wb");
    bool ok = f && std::fwrite(o->text.data(), 1, o->text.size(), f) == o->text.size();
    if (f && std::fclose(f) != 0) ok = false;
    log_call("PrintObject(object %d, file %s) -> %d", o->number, path, ok ? 0 : -1);
    return ok ? 0 : -1;
  }
  UI_PRINTSETTINGS* ps = static_cast<UI_PRINTSETTINGS*>(record);
  if (first != UI_PRINT_SETTINGS || !ps->output[0]) {
    // No printer set up: the default one, the PDF of the last set-up of this process,
    // else kqdmn-print.pdf in the home folder; the record keeps it for later prints.
    std::string to = tk().last_pdf;
    const char* home = std::getenv("HOME");
    struct stat st;
    if (to.empty() && home && home[0] == '/' && ::stat(home, &st) == 0 && S_ISDIR(st.st_mode))
      to = std::string(home) + "/kqdmn-print.pdf";
    if (to.empty() || to.size() >= sizeof ps->output) {
      log_call("PrintObject(object %d, printer) -> -1 (no printer set up, no default)", o->number);
      return -1;
    }
    ps->record = UI_PRINT_SETTINGS;
    ps->chosen = 1;
    std::snprintf(ps->output, sizeof ps->output, "%s", to.c_str());
  }
  char out[sizeof ps->output];
  std::memcpy(out, ps->output, sizeof out);
  out[sizeof out - 1] = 0;
  const int pages = print_pages(screen_text(o->text), QString::fromUtf8(out));
  log_call("PrintObject(object %d, pdf %s) -> %d (%d pages)", o->number, out, pages > 0 ? 0 : -1, pages);
  return pages > 0 ? 0 : -1;
}

KQ_EXPORT int32_t UI_uiapi_HelpControl(UI_HANDLE window, const char* file, int32_t mode, int32_t /*zero*/) {
  Toolkit& t = tk();
  Window* w = find_window(window);
  if (!w || !file || !*file || std::strchr(file, '/')) return -1;
  std::string path = resource_folder(w->resource) + "/" + file;
  std::string anchor = mode == 5 ? "contents" : "w" + std::to_string(w->number);
  log_call("HelpControl(window %d, %s, %d)", w->number, file, mode);
  if (!QFileInfo::exists(QString::fromUtf8(path.c_str()))) {
    log_call("help file %s not found", file);
    return -1;
  }
  t.help_shown = path + "#" + anchor;
  if (!t.scripted) {
    // The help window: the page, and a Close button (a window manager's close is not
    // always there to be had).
    if (!t.help_viewer) {
      auto* win = new QWidget;
      win->setWindowTitle(QStringLiteral("Help"));
      win->resize(600, 500);
      auto* layout = new QVBoxLayout(win);
      auto* browser = new QTextBrowser(win);
      browser->setObjectName(QStringLiteral("help-page"));
      auto* close = new QPushButton(QStringLiteral("Close"), win);
      close->setObjectName(QStringLiteral("help-close"));
      QObject::connect(close, &QPushButton::clicked, win, &QWidget::hide);
      layout->addWidget(browser);
      layout->addWidget(close, 0, Qt::AlignRight);
      t.help_viewer = win;
    }
    auto* b = t.help_viewer->findChild<QTextBrowser*>(QStringLiteral("help-page"));
    QUrl url = QUrl::fromLocalFile(QString::fromUtf8(path.c_str()));
    url.setFragment(QString::fromStdString(anchor));
    b->setSource(url);
    t.help_viewer->show();
    t.help_viewer->raise();
  }
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ObjectSetCursor(UI_HANDLE window, const char* name) {
  Window* w = find_window(window);
  if (!w || !name) return -1;
  w->cursor_named = name;
  log_call("ObjectSetCursor(window %d, %s)", w->number, name);
  return 0;
}

KQ_EXPORT int32_t UI_uiapi_ObjectUseCursor(UI_HANDLE window, const char* name) {
  Window* w = find_window(window);
  if (!w || !name) return -1;
  w->cursor_shown = name;
  apply_cursor(*w);
  log_call("ObjectUseCursor(window %d, %s)", w->number, name);
  return 0;
}

KQ_EXPORT char* UI_uiapi_Strcpy(char* to, const char* from) { return to && from ? std::strcpy(to, from) : to; }
KQ_EXPORT char* UI_uiapi_Strcat(char* to, const char* from) { return to && from ? std::strcat(to, from) : to; }
KQ_EXPORT int32_t UI_uiapi_Strlen(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }
KQ_EXPORT int32_t UI_uiapi_Atoi(const char* text) {
  return text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}
KQ_EXPORT char* UI_uiapi_Itoa(int32_t value, char* buffer) {
  if (buffer) std::snprintf(buffer, 12, "%d", value);
  return buffer;
}
