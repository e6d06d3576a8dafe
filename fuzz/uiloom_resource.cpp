// Fuzz target: the window toolkit's resource-file parser. Any text either is refused
// with a line number or gives windows whose objects keep every rule the widget
// builder relies on.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/uiloom/resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kq::ui::ResourceDef def;
  std::string error;
  if (!kq::ui::parse_resource(text, def, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  std::set<int> windows;
  for (const kq::ui::WindowDef& w : def.windows) {
    if (w.number < 1 || w.number > 99999 || !windows.insert(w.number).second) std::abort();
    std::set<int> numbers, menus, groups;
    for (const kq::ui::ObjectDef& o : w.objects) {
      if (o.kind == kq::ui::Kind::Menu) menus.insert(o.number);
      if (o.kind == kq::ui::Kind::RadioGroup) groups.insert(o.number);
    }
    for (const kq::ui::ObjectDef& o : w.objects) {
      if (o.kind != kq::ui::Kind::Separator && !numbers.insert(o.number).second) std::abort();
      if (o.x > 10000 || o.y > 10000 || o.w > 10000 || o.h > 10000) std::abort();
      if ((o.kind == kq::ui::Kind::Item || o.kind == kq::ui::Kind::Separator) && !menus.count(o.menu)) std::abort();
      if (o.kind == kq::ui::Kind::Radio && !groups.count(o.group)) std::abort();
    }
  }
  return 0;
}
