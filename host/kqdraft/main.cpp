// kqdraft: the stand-in drafting host with a window, for a person.
//
// kqdraft [--root DIR] [SESSION]
//
// It loads the libraries of the set as kqhost does, points the stand-ins at the product
// root (DIR, else the working copy in the person's data folder, made on the first
// start), runs the first session (SESSION's lines, else the default start-up: see
// draft_start.h) with the trace printed as it comes, and then hands the main window to
// the person. A session that fails still hands over, its error shown in the window. A
// product root that cannot be read ends the program with a message and status 2.
#include <QApplication>
#include <cstdio>
#include <string>

#include "host/common/host_start.h"
#include "host/kqdraft/draft_start.h"
#include "host/kqdraft/window.h"
#include "platform/dialogue/trace.h"

int main(int argc, char** argv) {
  kq::draft::Options options;
  if (int rc = kq::draft::parse_options(argc, argv, options); rc >= 0) return rc;
  std::string why;
  if (options.root.empty()) {
    options.root = kq::draft::data_folder();
    if (!kq::draft::make_working_copy(options.root, KQDRAFT_BUNDLED_ROOT, why)) {
      std::fprintf(stderr, "kqdraft: %s\n", why.c_str());
      return 2;
    }
  }
  if (!kq::host::product_root_readable(options.root, why)) {
    std::fprintf(stderr, "kqdraft: the product folder %s cannot be used: %s\n", options.root.c_str(), why.c_str());
    return 2;
  }
  QApplication app(argc, argv);
  kq::host::Context ctx;
  kq::host::use_product_root(ctx, options.root);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kq_trace_set_echo(stdout);
  const int rc = kq::draft::run_first_session(ctx, options.session);
  kq::draft::MainWindow window(ctx);
  if (rc != 0)
    window.show_error(ctx.last_error.empty() ? QString("the session %1 could not be run").arg(options.session.c_str())
                                             : QString::fromStdString(ctx.last_error));
  window.show();
  return app.exec();
}
