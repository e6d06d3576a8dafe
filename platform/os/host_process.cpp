// Operating-system stand-in: the host name and the process id.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/os/fail.h"
#include "platform/os/sys.h"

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
