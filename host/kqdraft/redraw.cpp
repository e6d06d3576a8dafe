// kqdraft's repaint after a command step. See redraw.h.
#include "host/kqdraft/redraw.h"

#include "platform/dialogue/ssr.h"

namespace kq::draft {

namespace {

// The observer is a plain function without a context argument, so the schedule it serves is kept
// here.
RedrawSchedule* observing = nullptr;  // the schedule the stand-ins tell

void told(int32_t what) {
  if (observing != nullptr) observing->changed(what);
}

}  // namespace

RedrawSchedule::RedrawSchedule(std::function<void()> redraw, QObject* parent) : QObject(parent), redraw_(std::move(redraw)) {
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, [this] {
    ++redraws_;
    if (redraw_) redraw_();
  });
  observing = this;
  kq_display_set_observer(told);
}

RedrawSchedule::~RedrawSchedule() {
  // A newer schedule may have taken over since; the older one must then leave the observer alone.
  if (observing == this) {
    observing = nullptr;
    kq_display_set_observer(nullptr);
  }
}

void RedrawSchedule::changed(int32_t) {
  ++changes_;
  // A running timer is not restarted, so a burst of changes ends in one redraw.
  if (!timer_.isActive()) timer_.start();
}

}  // namespace kq::draft
