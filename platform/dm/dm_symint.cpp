// Drawing manager stand-in: what the symbol interface is told about drawings.
//
//   IDM_idm_system_symvol, IDM_idm_system_pnfname
//
// The default symbol volume is the store's config "symvol", else the system volume
// ("sysvol"). A drawing's part-number file is "<volume folder>/PNF/<comma name>.pnf", the
// comma name made with the name fields of the drawing's volume and group (the fields
// IDM_idm_system_setpnfield makes current).
#include <cstring>
#include <string>

#include "platform/dm/dm_internal.h"

using namespace kqdm;

KQ_EXPORT int32_t IDM_idm_system_symvol(void) {
  const int32_t v = config_int("symvol", config_int("sysvol", 1));
  return find_volume(v) ? v : 0;
}

KQ_EXPORT int32_t IDM_idm_system_pnfname(const IDM_DWGREC* rec, char* out, int32_t size) {
  if (!rec || !out || size < 1) return 0;
  out[0] = 0;
  const Volume* v = find_volume(rec->vol);
  if (!v) return set_error(kNoVolume), 0;
  IDM_PNFIELDS f{};
  StoreCall call;
  load_fields(rec->vol, field_text(rec->group, 4), &f);
  if (call.failed()) return call.fail();
  const std::string name = comma_name(field_text(rec->name, 50), f);
  const std::string path = v->path + "/PNF/" + name + ".pnf";
  if (name.empty() || path.size() >= static_cast<size_t>(size)) return set_error(kCancelled), 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}
