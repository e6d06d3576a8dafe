// Window toolkit: the resource file, read apart from any widget.
//
// A resource file is UTF-8 text, one declaration a line, "#" to the end of a line a
// comment:
//
//   string NUMBER TEXT              the rest of the line; \n is a line break, \\ a backslash
//   window NUMBER [title=S] [size=W,H] [modal]
//     KIND NUMBER [key=value ...]   an object of the window
//     separator menu=M              a separator in menu M
//   end
//
// Kinds: button, label, field, password (a field that shows no characters), text (a
// read-only text area), list, radiogroup, radio, menu (a menu of the window's menu
// bar), item (a menu item). Keys: label=S (buttons, labels, menus, items, radios),
// at=X,Y,W,H (geometry inside the window, below its menu bar), menu=M (items and
// separators: the menu they sit in), group=G (radios: their group), on (a radio
// button on at start), default (buttons: the one Return in a field of the window
// presses), max=N (fields and password fields: the most characters they take, 1 to
// 10000; a field without it takes any number). A text value S is a string number of the file or a quoted
// literal ("..."); window titles and labels keep the number they came from.
//
// The parser checks everything the widget builder relies on: numbers 1 to 99999, no
// number twice in a window (separators have none), every referenced string, menu and
// group present, geometry 0 to 10000. It never throws; a refusal names the line.
#ifndef KQ_PLATFORM_UILOOM_RESOURCE_H
#define KQ_PLATFORM_UILOOM_RESOURCE_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kq::ui {

enum class Kind { Button, Label, Field, Password, Text, List, RadioGroup, Radio, Menu, Item, Separator };

struct ObjectDef {
  Kind kind = Kind::Button;
  int number = 0;       // 0 for separators
  std::string label;    // resolved text
  int x = 0, y = 0, w = 0, h = 0;
  int menu = 0;         // items and separators
  int group = 0;        // radios
  bool on = false;      // radios
  bool is_default = false;  // buttons: pressed by Return in a field of the window
  int max_chars = 0;        // fields: the most characters taken (0: no bound)
};

struct WindowDef {
  int number = 0;
  std::string title;
  int width = 400, height = 300;
  bool modal = false;
  std::vector<ObjectDef> objects;  // in file order (menus and their items in order)
};

struct ResourceDef {
  std::map<int, std::string> strings;
  std::vector<WindowDef> windows;
  const WindowDef* window(int number) const;
};

// Parses a resource file's text. On failure returns false with error "line N: why".
bool parse_resource(std::string_view text, ResourceDef& out, std::string& error);

const char* kind_name(Kind kind);

}  // namespace kq::ui

#endif
