// kqdraft's repaint after a command step: the window is the observer of what the
// drawing window shows (kq_display_set_observer, platform/dialogue/ssr.h). Every
// redisplay, highlight, show, blank and clear the stand-ins receive marks the drawing
// as out of date and schedules one redraw for when the window's event loop next runs
// (a zero-time single-shot timer): a step that highlights a thousand elements is drawn
// once, not a thousand times, and nothing is drawn inside the libraries' call. The
// redraw runs when the command waits for the person or has returned.
//
// One schedule is the observer at a time: the last made; it gives the seam back (null)
// when it goes.
#ifndef KQ_HOST_KQDRAFT_REDRAW_H
#define KQ_HOST_KQDRAFT_REDRAW_H

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace kq::draft {

class RedrawSchedule : public QObject {
 public:
  RedrawSchedule(std::function<void()> redraw, QObject* parent = nullptr);
  ~RedrawSchedule() override;

  // Told of one change (its kind, KQ_DISPLAY_*): schedules the redraw unless one is.
  void changed(int32_t what);
  // A redraw is scheduled and not yet made.
  bool pending() const { return timer_.isActive(); }
  // The changes told and the redraws made so far.
  int64_t changes() const { return changes_; }
  int64_t redraws() const { return redraws_; }

 private:
  std::function<void()> redraw_;
  QTimer timer_;
  int64_t changes_ = 0, redraws_ = 0;
};

}  // namespace kq::draft

#endif
