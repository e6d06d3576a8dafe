// The pop-up layer's state inside the dialogue stand-in: window definitions and the
// text catalogue as read from the product folder, the live windows and the current
// pop-up event. Tests reach it through the library's static core.
#ifndef KQ_PLATFORM_DIALOGUE_POP_STATE_H
#define KQ_PLATFORM_DIALOGUE_POP_STATE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"

namespace kq::pop {

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// One element shown in a drawing area: what a redisplay drew there while the area was
// the drawing target, with its highlight.
struct DisplayItem {
  int32_t model = 0, pos = 0;
  bool bright = false;
};

// An area's display list: the elements in drawing order, each once, with an index by
// (model, position) kept in step with every change, so that a highlight or a
// membership test costs one look-up instead of a pass over the list.
class DisplayList {
 public:
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::vector<DisplayItem>::const_iterator begin() const { return items_.begin(); }
  std::vector<DisplayItem>::const_iterator end() const { return items_.end(); }
  const DisplayItem& operator[](size_t i) const { return items_[i]; }
  bool contains(int32_t model, int32_t pos) const { return at_.count(key(model, pos)) != 0; }
  // The listed element (model, pos), or null.
  DisplayItem* find(int32_t model, int32_t pos);
  // Appends d when its element is not listed yet; false when it is (nothing changes).
  bool add(const DisplayItem& d);
  void clear();
  // Takes off every element gone(d) names, keeping the order of the others.
  template <typename Gone>
  void remove_if(Gone gone) {
    size_t kept = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (gone(static_cast<const DisplayItem&>(items_[i]))) {
        at_.erase(key(items_[i].model, items_[i].pos));
        continue;
      }
      if (kept != i) {
        items_[kept] = items_[i];
        at_[key(items_[kept].model, items_[kept].pos)] = kept;
      }
      ++kept;
    }
    items_.resize(kept);
  }

 private:
  static uint64_t key(int32_t model, int32_t pos) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(model)) << 32) | static_cast<uint32_t>(pos);
  }
  std::vector<DisplayItem> items_;
  std::unordered_map<uint64_t, size_t> at_;  // (model, pos) -> place in items_
};

struct Object {
  int32_t kind = KQ_POP_TA;
  Rect rect;
  std::string label;
  bool visible = true;
  bool enabled = true;
  int32_t button = 0;
  // key-in
  std::string keyin;
  int32_t keyin_max = KQ_POP_KEYIN_MAX;
  int32_t nls = 0, edit = 1;
  // list
  bool multi = false;  // choice mode: several lines highlighted at once
  std::vector<std::string> lines;
  std::vector<std::string> second;  // the second column of a two-column list (AddListItem2)
  std::set<int32_t> highlights;
  int32_t top = 1, width = 0, chosen = 0;
  int32_t event = 0;  // registered event (13 list choices, 14 drawing-area events)
  // drawing area
  bool allocated = false;
  kq_pop_drawparms parms{0, 0, 0, 0};
  bool has_parms = false;
  kq_pop_expose_fn expose = nullptr;
  int32_t pictures = 0;  // picture-menu entries, 0 when none
  int32_t model = 0;     // the model bound by the drawing utility, 0 none
  DisplayList display;   // what the area shows, in drawing order
  int32_t marked = 0;    // the marked picture-menu entry, 0 none
  // scroll bar (analysis_objects.cpp): range, step, thumb size and position
  int32_t scroll_min = 1, scroll_max = 1, scroll_step = 1, thumb_size = 1, thumb = 1;
  int32_t just = 0;  // label alignment (SetJustPosition)
};

struct WindowDef {
  int32_t number = 0;
  std::string title;
  Rect frame;
  std::map<int32_t, Object> objects;  // object 0 is the frame
  int line = 0;                       // where it was defined
};

struct Window {
  int32_t number = 0;
  std::string label;
  bool shown = false;
  std::map<int32_t, Object> objects;
};

using Definitions = std::map<int32_t, WindowDef>;
// (block, number) -> text
using Catalogue = std::map<std::pair<int32_t, int32_t>, std::string>;

// The checked readers of the resource files. False with "NAME:LINE: what" in error,
// and the definitions or catalogue untouched, when the text is malformed.
bool parse_windows(std::string_view text, const std::string& name, Definitions& out, std::string& error);
bool parse_texts(std::string_view text, const std::string& name, Catalogue& out, std::string& error);

const Definitions& definitions();
const Catalogue& catalogue();
// The live window w (0 is the screen), or null.
const Window* window(int32_t w);
// The kind of an object as an event type (0 for kinds that raise none).
int32_t event_type(int32_t kind);
// Called by the attention wait for a kind-10 attention: true when the event reaches
// a shown window and a visible, enabled object (then its payload is applied and it
// becomes the current event); false when it is dropped (traced).
bool accept_event(const kq_attention& a);
// Forgets the current event (a new wait begins).
void clear_event();
// The current drawing target (0, 0 for the drafting window).
std::pair<int32_t, int32_t> draw_target();
// The door of the drawing-area calls (need_area: the object must be a drawing area).
int32_t area_door(const char* fn, int32_t w, int32_t o, Object*& obj, bool need_area);
void set_draw_target(int32_t w, int32_t o);
// The drawing area that is the drawing target, or null for the drafting window.
Object* target_area();
// A redisplay (SSR_ssr_ssr) recorded in the display list of the target area.
void record_redisplay(int32_t kind, int32_t mode, const int32_t* element);
// The current pop-up event, or null.
const kq_attention* current_event();
// Closes every open text block.
void reset_blocks();
// The door of every object call (injected failure, window, object): 0 and obj, or the
// refusal (traced).
int32_t object_door(const char* fn, int32_t w, int32_t o, Object*& obj);
// A text shown in a trace line: quoted and cut.
std::string shown(std::string_view text);
// The refusals of an object call (traced): the wrong kind of object, a bad argument.
int32_t wrong_kind(const char* fn, int32_t w, int32_t o);
int32_t bad_arg(const char* fn, int32_t w, int32_t o);
// Runs a call's body; a failure to allocate (a thrown exception) refuses the call as
// a bad argument instead of leaving the layer.
template <typename Fn>
int32_t guarded(Fn fn) {
  try {
    return fn();
  } catch (...) {
    return KQ_POP_E_ARG;
  }
}
// The inserts of a message or text as "a|b|c".
std::string format_inserts(const int32_t* inserts);
// Text number of block filled with its typed inserts (null or none: the text alone) as
// DLM_text_gettextx fills it: conversions filled in order, else the values appended as
// " [a|b]"; a text the catalogue lacks is "T<block>.<number>" (text.cpp).
std::string catalogue_text(int32_t block, int32_t number, const int32_t* inserts);
// What the host shows of the message lines (shown.cpp): a message of block (0: the
// innermost open message block) with its typed inserts, a cleared line or field, a
// refresh; told to the host's observer when one is set, nothing otherwise.
void show_message(int32_t block, int32_t number, const int32_t* inserts);
void show_cleared(int32_t what, int32_t block, int32_t number);
// A message of the current block with one text insert (none when empty): traced and
// shown (current_block.cpp).
void message_with_text(int32_t number, const std::string& text);
// The answer of the host's asker for a dialog (a button's bit), or 0 when no asker is
// set or it showed nothing.
int32_t ask_dialog(int32_t block, int32_t number, int32_t set, int32_t dflt);
// The boundary (from 1) of a part's contour element whose outline passes nearest the
// point (two doubles), through the contour's stored entries (contour_pick.cpp); 0 when
// the element is no contour or holds no boundary of a known shape.
int32_t nearest_contour_boundary(const int32_t* contour, const double* point);

}  // namespace kq::pop

#endif
