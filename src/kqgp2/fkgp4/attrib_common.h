// What the attribute commands share inside fkgp4: an attribute as read from the store,
// element pointers, the last attention, and the walks and waits of every command.
#ifndef KQ_KQGP2_FKGP4_ATTRIB_COMMON_H
#define KQ_KQGP2_FKGP4_ATTRIB_COMMON_H

#include <cstdint>
#include <vector>

#include "src/kqgp2/fkgp4/fkgp4_internal.h"

namespace kq::fkgp4 {

struct El2 {
  int32_t m = 0, p = 0;
  const int32_t* e() const { return &m; }
};

struct Attribute {
  int32_t att[2] = {0, 0};
  int32_t number = 0, kind = 0, length = 0, owners = 0;
  char text[kTextMax + 1] = {0};
};

// The delivered attention: its kind and, for a menu pick, field and item.
struct Attention {
  int32_t kind = 0, field = 0, item = 0;
};

bool read_attribute(const int32_t* att, Attribute& out);
// Every attribute element of the current model in walk order.
std::vector<El2> model_attributes();
bool live(const int32_t* e);
bool in_current_model(const int32_t* e);
// Waits (plain, or with the attribute table window's events) and reads a menu pick.
int32_t wait(int32_t mask, Attention& at);
int32_t wait_table(int32_t mask, Attention& at);
// Model full: the change is given up and any attention acknowledges it (its kind).
int32_t full_stop();
// An existing equal attribute element, or a new one carried by nothing yet (made true);
// 0, or the store's status.
int32_t make_or_find(int32_t number, int32_t kind, const char* text, int32_t length, int32_t* att, bool* made);
// Erases an attribute element this command made when nothing came to carry it.
void drop_if_uncarried(const int32_t* att, bool made);
// Closes window 44 when it is open.
void list_close_table();

}  // namespace kq::fkgp4

#endif
