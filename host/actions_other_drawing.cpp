// kqhost actions around importing from another drawing: the state the drawing manager
// reports for a drawing, the answer of the next bring-in, and view names.
//
//   dwg-state ID CODE FLAGS   the drawing check of drawing id ID answers CODE with FLAGS
//                             (0x2: the drawing must first be brought in)
//   bring-in 0|1              the next bring-in is done (0) or cancelled (1)
//   source VOLUME GROUP USER  the source drawing's volume, group and user (parts global
//                             values 1-3), as the drawing manager's start would set them
//   view-name POS NAME        the view at header position POS of the current model is
//                             named NAME (at most 2 characters) and listed as an active
//                             view of the model
//
// Each prints what it set; only a malformed line fails the session.
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/keyin_checks.h"

KQ_HOST_ACTION(dwg_state, "dwg-state ID CODE FLAGS", "sets what the drawing check answers for a drawing") {
  long long code = 0, flags = 0;
  if (args.size() != 3 || args[0].empty() || args[0].size() > 20 || !kq::host::parse_int(args[1], code) ||
      !kq::host::parse_int(args[2], flags))
    return ctx.fail("need ID CODE FLAGS");
  std::string id = args[0];
  id.resize(20, ' ');
  kq_drm_set_state(id.c_str(), static_cast<int32_t>(code), static_cast<int32_t>(flags));
  ctx.say("dwg-state %s -> %lld 0x%llX", args[0].c_str(), code, flags);
  return 0;
}

KQ_HOST_ACTION(bring_in, "bring-in 0|1", "answers the next bring-in of a drawing") {
  if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) return ctx.fail("need 0 or 1");
  kq_flut_queue_call_cb(args[0] == "1" ? 1 : 0);
  ctx.say("bring-in -> %s", args[0] == "1" ? "cancelled" : "done");
  return 0;
}

KQ_HOST_ACTION(view_name, "view-name POS NAME", "names a view of the current model") {
  long long pos = 0;
  if (args.size() != 2 || !kq::host::parse_int(args[0], pos) || pos <= 0 || args[1].empty() || args[1].size() > 2)
    return ctx.fail("need POS NAME (a name of 1 or 2 characters)");
  const int32_t view[2] = {MD.current, static_cast<int32_t>(pos)};
  const int32_t rc = kq_store_set_view_name(view, args[1].c_str());
  if (rc == 0) kq_cel_add(MD.current, 0, view[1]);
  ctx.say("view-name %lld -> %d", pos, rc);
  return 0;
}

KQ_HOST_ACTION(source, "source VOLUME GROUP USER", "sets the source drawing's volume, group and user") {
  long long volume = 0;
  if (args.size() != 3 || !kq::host::parse_int(args[0], volume) || volume < 1 || volume > 254 ||
      args[1].size() > 4 || args[2].size() > 6)
    return ctx.fail("need VOLUME GROUP USER (4 and 6 characters at most)");
  const unsigned char v = static_cast<unsigned char>(volume);
  std::string group = args[1], user = args[2];
  group.resize(4, ' ');
  user.resize(6, ' ');
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&v));
  C_parts_paglval(21, 2, group.data());
  C_parts_paglval(21, 3, user.data());
  ctx.say("source -> %lld \"%s\" \"%s\"", volume, args[1].c_str(), args[2].c_str());
  return 0;
}
