// kqdraft's View > Trace: the host's trace in a dock beside the drawing, appended as it
// grows, started afresh when the trace is cleared.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "draft_fixture.h"
#include "host/kqdraft/trace_view.h"
#include "host/kqdraft/window.h"
#include "platform/dialogue/trace.h"

namespace {

class KqdraftTrace : public kqdraft_test::DraftFixture {};

TEST_F(KqdraftTrace, ViewTraceShowsTheTraceBesideTheDrawingAndAppendsAsItGrows) {
  ASSERT_EQ(kq::draft::run_first_session(ctx_, ""), 0) << ctx_.last_error;
  kq::draft::MainWindow window(ctx_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  kq::draft::TraceView* trace = window.trace_view();
  EXPECT_FALSE(trace->dock()->isVisible()) << "hidden at the start";
  QAction* entry = window.findChild<QAction*>("view-trace");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_TRUE(trace->dock()->isVisible());
  EXPECT_EQ(window.dockWidgetArea(trace->dock()), Qt::RightDockWidgetArea);
  QTest::qWait(150);
  const QString start = trace->text()->toPlainText();
  EXPECT_TRUE(start.contains(QString::fromUtf8(kq_trace_line(0)))) << start.toStdString();
  EXPECT_EQ(trace->text()->blockCount(), kq_trace_count());

  // A step's lines appear once the event loop runs.
  ASSERT_EQ(run("model-open"), 0);
  kq_trace("test", "a line of its own");
  QTest::qWait(150);
  const QString grown = trace->text()->toPlainText();
  EXPECT_TRUE(grown.startsWith(start)) << "appended, not redrawn";
  EXPECT_TRUE(grown.endsWith("test a line of its own")) << grown.right(200).toStdString();
  EXPECT_EQ(trace->text()->blockCount(), kq_trace_count());

  // A cleared trace starts the view afresh.
  kq_trace_clear();
  kq_trace("test", "after the clear");
  QTest::qWait(150);
  EXPECT_EQ(trace->text()->toPlainText(), QString("test after the clear"));
}

}  // namespace
