// Drawing manager stand-in: the date module and the device checks of the client.
//
// The manager's date record holds the year, the day of the year, the month and the day.
// Today comes from the clock, or from KQ_DM_NOW (seconds since 1970) so that runs can be
// repeated exactly. A device is a volume's folder: it is ready when the folder exists,
// is writable and has room; a missing folder is "not ready" (120), a read-only file
// system "write-protected" (121), a full one "no space" (108).
//
//   IDM_idm1_idmdate_localidmdate, _returndays, _toidmdate, IDM_idm1_client_devcheck
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/dm/dm_admin.h"
#include "platform/dm/dm_internal.h"

namespace kqdm {

int32_t probe_device(const Volume& v) {
  struct stat st {};
  if (v.path.empty() || ::stat(v.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDeviceNotReady;
  // A volume folder that leads out of the product folder (a link planted on the way) is
  // not this product's device: nothing is done on it.
  if (!admin::inside_root(state().root, v.path)) return kDeviceNotReady;
  struct statvfs fs {};
  if (::statvfs(v.path.c_str(), &fs) == 0) {
    if (fs.f_flag & ST_RDONLY) return kDeviceProtected;
    if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024) return kNoSpace;
  }
  if (::access(v.path.c_str(), W_OK) != 0) return errno == EROFS ? kDeviceProtected : kDeviceNotReady;
  return 0;
}

int64_t today_code() {
  IDM_DATE d{};
  IDM_idm1_idmdate_localidmdate(&d);
  return static_cast<int64_t>(d.year) * 1000 + d.yday;
}

}  // namespace kqdm

using namespace kqdm;

namespace {
bool leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}

KQ_EXPORT int32_t IDM_idm1_idmdate_localidmdate(IDM_DATE* date) {
  if (!date) return 0;
  time_t now = std::time(nullptr);
  if (const char* fake = std::getenv("KQ_DM_NOW")) now = static_cast<time_t>(std::strtoll(fake, nullptr, 10));
  struct tm tm {};
  localtime_r(&now, &tm);
  *date = IDM_DATE{};
  date->year = tm.tm_year + 1900;
  date->yday = tm.tm_yday + 1;
  date->month = tm.tm_mon + 1;
  date->day = tm.tm_mday;
  return 1;
}

// Days in the month (1-12) of the year; 0 for a month out of range.
KQ_EXPORT int32_t IDM_idm1_idmdate_returndays(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// fields: year, month, day, 0, 0. 1 when the date is valid.
KQ_EXPORT int32_t IDM_idm1_idmdate_toidmdate(const int32_t* fields, IDM_DATE* out) {
  if (!fields || !out) return 0;
  int32_t y = fields[0], m = fields[1], d = fields[2];
  int32_t days = IDM_idm1_idmdate_returndays(y, m);
  if (days == 0 || d < 1 || d > days) return 0;
  *out = IDM_DATE{};
  out->year = y;
  out->month = m;
  out->day = d;
  int32_t yday = d;
  for (int32_t i = 1; i < m; ++i) yday += IDM_idm1_idmdate_returndays(y, i);
  out->yday = yday;
  return 1;
}

// Non-zero when the device (a volume folder) is ready; else code gets 108, 120 or 121.
KQ_EXPORT int32_t IDM_idm1_client_devcheck(const char* device, const char* path, int32_t* code) {
  (void)device;
  Volume v;
  v.path = path ? path : "";
  int32_t c = probe_device(v);
  if (code) *code = c;
  return c == 0 ? 1 : 0;
}
