// kqhost actions of the parts model core: parts made through the store, their
// attribute records and id texts, the drawing manager's log-on, and drawing calls,
// closing and filing.
//
//   store-part KIND [OWNER]        a part header and its part element (in OWNER, else
//                                  in the store target); prints both positions
//   part-id POS [TEXT]             sets the part id of the part element at POS from a
//                                  keyed text (number.sub, with escapes), then shows it
//   part-z POS [Z]                 sets and shows the Z value
//   part-ref POS GROUP USER ID     sets the reference index of a reference part and
//                                  shows it
//   part-lib POS [NAME]            sets and shows the library name
//   dm-logon PRIVILEGE...          the privilege codes the logged-on account holds
//   dm-volume VOLUME KIND V3       a volume's kind and version-3 flag; its drawings are
//                                  files in the folder volumeN of the product root
//   dwg-call MODE VOLUME GROUP USER ID   calls a drawing as a new model
//   dwg-close MODEL                closes a called drawing
//   dwg-file MODE VOLUME B C D     files the active model
//   dwg-file VOLUME GROUP USER ID  files the active model as that named drawing
//   os-file VOLUME PATH FILE       files the active model as an OS-file drawing in
//                                  folder PATH of drive VOLUME (1 = A), the drive's
//                                  folder made under the product root first
//
// Each prints the parts status code; only a malformed line fails the session.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_lists.h"
#include "kq/kqvmi.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/sys.h"

namespace {

bool number(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }

bool element(const std::string& s, int32_t e[2]) {
  long long p = 0;
  if (!number(s, p) || p < 0 || p > INT32_MAX) return false;
  e[0] = MD.w[2];
  e[1] = static_cast<int32_t>(p);
  return true;
}

int32_t host_model() { return C_mltmi_miopen(1 << 20, 1 << 20); }
void host_close(int32_t model) { C_mltmi_miclos(model); }

void set_up_drawings() {
  static bool done = false;
  if (done) return;
  done = true;
  kq_drm_set_model_maker(host_model, host_close);
  kq_drm_set_model_io(kq_dwg_encode, kq_dwg_decode);
  // Another drawing's tree lists the parts of the drawing itself.
  kq_parts2_set_lister(kq_parts_drawing_items);
}

// A volume's drawings are files in the folder "volumeN" of the product root.
void set_up_folder(int32_t volume) {
  const char* root = kq_os_root();
  if (root == nullptr || *root == '\0') return;
  const std::string folder = std::string(root) + "/volume" + std::to_string(volume);
  ::mkdir(folder.c_str(), 0700);
  kq_drm_set_volume_folder(volume, folder.c_str());
}

void show_id(kq::host::Context& ctx, const int32_t e[2]) {
  PartsPartId id;
  const int32_t rc = C_parts_gtpartid(3, e, &id);
  char text[64];
  C_parts_flatid(0x30003, id, text);
  ctx.say("part-id %d -> %d \"%s\"", e[1], rc, text);
}

}  // namespace

KQ_HOST_ACTION(store_part, "store-part KIND [OWNER]", "makes a part header and its part element") {
  long long kind = 0;
  if (args.empty() || args.size() > 2 || !number(args[0], kind)) return ctx.fail("need KIND [OWNER]");
  int32_t owner[2] = {0, 0}, keep[2] = {0, 0};
  C_meqry_gtstoelm(keep);
  if (args.size() == 2 && !element(args[1], owner)) return ctx.fail("bad owner");
  const int32_t th[8] = {kq::parts::kPartHeaderType, static_cast<int32_t>(kind), 1, 0, 0, 0, 0, 0};
  std::vector<int32_t> hw(32, 0);
  int32_t h[2] = {0, 0}, e[2] = {0, 0}, st = -1, scratch = 0;
  C_mgcrt_stoelm_l(th, static_cast<int32_t>(hw.size()), hw.data(), &scratch, h, &st);
  if (st != 0) return ctx.fail("header: store status %d", st);
  if (args.size() == 2) C_mecrt_ststoelm(owner);
  const double placement[5] = {0, 0, 1, 0, 1};
  std::vector<int32_t> pw(12, 0);
  std::memcpy(pw.data(), placement, sizeof placement);
  pw[11] = h[1];
  const int32_t te[8] = {kq::parts::kPartElementType, static_cast<int32_t>(kind), 1, 0, 0, 0, 0, 0};
  C_mgcrt_stoelm_l(te, 12, pw.data(), &scratch, e, &st);
  if (args.size() == 2) C_mecrt_ststoelm(keep);
  if (st != 0) return ctx.fail("part element: store status %d", st);
  ctx.say("part header %d/%d element %d/%d", h[0], h[1], e[0], e[1]);
  return 0;
}

KQ_HOST_ACTION(part_id, "part-id POS [TEXT]", "sets and shows a part id") {
  int32_t e[2];
  if (args.empty() || args.size() > 2 || !element(args[0], e)) return ctx.fail("need POS [TEXT]");
  if (args.size() == 2) {
    char text[128];
    std::snprintf(text, sizeof text, "%s", args[1].c_str());
    PartsPartId id;
    int32_t rc = C_parts_divideid(3, text, &id);
    int32_t h[2];
    if (rc == 0) rc = C_parts_ckpaptr(e, h);
    if (rc == 0) rc = C_mgrpl_repadta(h, 1, kq::parts::kRecPartId, 5, reinterpret_cast<const int32_t*>(id.number)) == 0
                          ? 0 : kq::parts::kModelFull;
    ctx.say("part-id set -> %d", rc);
  }
  show_id(ctx, e);
  return 0;
}

KQ_HOST_ACTION(part_z, "part-z POS [Z]", "sets and shows a part's Z value") {
  int32_t e[2];
  if (args.empty() || args.size() > 2 || !element(args[0], e)) return ctx.fail("need POS [Z]");
  if (args.size() == 2) ctx.say("part-z set -> %d", C_parts_stzvalue(e, std::strtod(args[1].c_str(), nullptr)));
  double z = 0;
  const int32_t rc = C_parts_gtzvalue(e, &z);
  ctx.say("part-z %d -> %d %g", e[1], rc, z);
  return 0;
}

KQ_HOST_ACTION(part_ref, "part-ref POS [GROUP USER ID]", "sets and shows a reference part's source drawing") {
  int32_t e[2];
  if ((args.size() != 1 && args.size() != 4) || !element(args[0], e)) return ctx.fail("need POS [GROUP USER ID]");
  if (args.size() == 4) {
    // the stored 52 bytes of the record, written as reference part creation will
    int32_t words[13] = {};
    char* rec = reinterpret_cast<char*>(words);
    std::memcpy(rec, args[1].data(), std::min<std::size_t>(4, args[1].size()));
    std::memcpy(rec + 4, args[2].data(), std::min<std::size_t>(6, args[2].size()));
    std::memcpy(rec + 12, args[3].data(), std::min<std::size_t>(40, args[3].size()));
    int32_t h[2];
    int32_t rc = C_parts_ckpaptr(e, h);
    if (rc == 0) rc = C_mgrpl_repadta(h, 1, kq::parts::kRecReferenceIndex, 13, words) == 0 ? 0 : kq::parts::kModelFull;
    ctx.say("part-ref set -> %d", rc);
  }
  PartsRefIndex r;
  const int32_t rc = C_parts_gtrefidx(e, &r);
  ctx.say("part-ref %d -> %d \"%.*s\" \"%.*s\" \"%.40s\"", e[1], rc, r.group_length, r.group, r.user_length, r.user,
          r.drawing);
  return 0;
}

KQ_HOST_ACTION(part_lib, "part-lib POS [NAME]", "sets and shows a part's library name") {
  int32_t e[2];
  if (args.empty() || args.size() > 2 || !element(args[0], e)) return ctx.fail("need POS [NAME]");
  if (args.size() == 2) {
    char name[8];
    std::memset(name, ' ', 8);
    std::memcpy(name, args[1].data(), std::min<std::size_t>(8, args[1].size()));
    ctx.say("part-lib set -> %d", C_parts_stlibnam(e, name));
  }
  char name[9] = {};
  const int32_t rc = C_parts_gtlibnam(e, name);
  ctx.say("part-lib %d -> %d \"%s\"", e[1], rc, name);
  return 0;
}

KQ_HOST_ACTION(dm_logon, "dm-logon PRIVILEGE...", "the privilege codes the logged-on account holds") {
  std::vector<int32_t> p;
  for (const std::string& a : args) {
    long long v;
    if (!number(a, v)) return ctx.fail("bad privilege %s", a.c_str());
    p.push_back(static_cast<int32_t>(v));
  }
  kq_drm_logon(p.data(), static_cast<int32_t>(p.size()));
  ctx.say("dm-logon %zu privileges", p.size());
  return 0;
}

KQ_HOST_ACTION(dm_volume, "dm-volume VOLUME KIND V3", "a volume's kind and version-3 flag") {
  long long v[3];
  if (args.size() != 3 || !number(args[0], v[0]) || !number(args[1], v[1]) || !number(args[2], v[2]))
    return ctx.fail("need VOLUME KIND V3");
  kq_drm_set_volume(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
  set_up_drawings();
  set_up_folder(static_cast<int32_t>(v[0]));
  ctx.say("volume %lld: check %d", v[0], C_parts_ckdwgvol(0x70003, static_cast<int32_t>(v[0])));
  return 0;
}

KQ_HOST_ACTION(dwg_call, "dwg-call MODE VOLUME GROUP USER ID", "calls a stored drawing as a new model") {
  long long mode, volume;
  if (args.size() != 5 || !number(args[0], mode) || !number(args[1], volume))
    return ctx.fail("need MODE VOLUME GROUP USER ID");
  set_up_drawings();
  const int32_t privilege = C_parts_ckdwgprv(1, static_cast<int32_t>(volume), 0, 0);
  if (privilege != 0) {
    ctx.say("dwg-call -> %d (privilege)", privilege);
    return 0;
  }
  int32_t model = 0;
  PartsDwgCall c;
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.group, args[2].data(), std::min<std::size_t>(4, args[2].size()));
  std::memcpy(c.user, args[3].data(), std::min<std::size_t>(6, args[3].size()));
  std::memcpy(c.drawing, args[4].data(), std::min<std::size_t>(40, args[4].size()));
  c.group_length = static_cast<int32_t>(args[2].size());
  c.user_length = static_cast<int32_t>(args[3].size());
  c.model = &model;
  const int32_t rc = C_parts_dwgcall(static_cast<int32_t>(mode), static_cast<int32_t>(volume), c);
  ctx.say("dwg-call -> %d model %d", rc, model);
  return 0;
}

KQ_HOST_ACTION(dwg_close, "dwg-close MODEL", "closes a called drawing") {
  long long m;
  if (args.size() != 1 || !number(args[0], m)) return ctx.fail("need MODEL");
  ctx.say("dwg-close -> %d", C_parts_dwgclose(static_cast<int32_t>(m)));
  return 0;
}

KQ_HOST_ACTION(dwg_file, "dwg-file MODE VOLUME B C D | VOLUME GROUP USER ID", "files the active model") {
  long long v[5];
  if (args.size() == 4) {  // by name: kept when the drawing exists
    if (!number(args[0], v[0]) || args[3].size() > 20) return ctx.fail("need VOLUME GROUP USER ID");
    set_up_drawings();
    int32_t result = -1, status = -1;
    const int32_t rc = C_parts_dwgfilen(2, static_cast<int32_t>(v[0]), args[1].c_str(), args[2].c_str(),
                                        args[3].c_str(), nullptr, &result, &status);
    ctx.say("dwg-file -> %d (result %d, file status %d)", rc, result, status);
    return 0;
  }
  if (args.size() != 5) return ctx.fail("need MODE VOLUME B C D");
  for (int i = 0; i < 5; ++i)
    if (!number(args[static_cast<std::size_t>(i)], v[i])) return ctx.fail("bad number");
  set_up_drawings();
  int32_t result = -1, status = -1;
  const int32_t rc = C_parts_dwgfile(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                                     static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]),
                                     static_cast<int32_t>(v[4]), nullptr, &result, &status);
  ctx.say("dwg-file -> %d (result %d, file status %d)", rc, result, status);
  return 0;
}

KQ_HOST_ACTION(os_file, "os-file VOLUME PATH FILE", "files the active model as an OS-file drawing") {
  long long v = 0;
  if (args.size() != 3 || !number(args[0], v) || v < 1 || v > 26) return ctx.fail("need VOLUME (1-26) PATH FILE");
  set_up_drawings();
  const char* root = kq_os_root();
  if (root != nullptr && *root != '\0')
    ::mkdir((std::string(root) + "/" + static_cast<char>('a' + v - 1)).c_str(), 0700);
  ctx.say("os-file -> %d", kq_drm_os_file(MD.active, static_cast<int32_t>(v), args[1].c_str(), args[2].c_str()));
  return 0;
}
