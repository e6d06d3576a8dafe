// Operating-system stand-in: the host name, the process id and today's date.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os/fail.h"
#include "platform/os/sys.h"

// The buffer is emptied first, so a failed lookup leaves an empty string. The zeroed array and the
// length one short of it keep a final zero byte even for a truncated name. With size 5, "station"
// becomes "stat" and still returns 0.
KQ_EXPORT int32_t SYS_env_gethost(char* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return -1;
  buffer[0] = '\0';
  char name[256] = {};
  if (kq_fail_take("SYS_env_gethost", nullptr) || ::gethostname(name, sizeof name - 1) != 0) return -1;
  const std::size_t n = std::min<std::size_t>(std::strlen(name), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, name, n);
  buffer[n] = '\0';
  return 0;
}

KQ_EXPORT int32_t SYS_proc_getpid(void) { return static_cast<int32_t>(::getpid()); }

// tm_mon and tm_yday count from 0 but tm_mday from 1, so only the first two get one added: 1 March
// 2023 gives 2023, 3, 60, 1. On -1 the array is left unwritten.
KQ_EXPORT int32_t SYS_env_date(int32_t /*flag*/, int32_t date[4]) {
  if (date == nullptr) return -1;
  std::time_t now = std::time(nullptr);
  if (const char* fake = std::getenv("KQ_DM_NOW")) now = static_cast<std::time_t>(std::strtoll(fake, nullptr, 10));
  struct tm t {};
  if (::localtime_r(&now, &t) == nullptr) return -1;
  date[0] = t.tm_year + 1900;
  date[1] = t.tm_mon + 1;
  date[2] = t.tm_yday + 1;
  date[3] = t.tm_mday;
  return 0;
}
