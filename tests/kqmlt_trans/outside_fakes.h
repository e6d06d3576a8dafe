// Test helpers over the OS and allocator stand-ins: the product root, failure
// injection of files and page memory, and the Linux path of a work-file name.
#ifndef KQ_TESTS_KQMLT_TRANS_OUTSIDE_FAKES_H
#define KQ_TESTS_KQMLT_TRANS_OUTSIDE_FAKES_H

#include <cstdint>
#include <string>

namespace fakes {
void set_root(const std::string& root);
// The next call of the named SYS function fails with the OS error code.
void fail_next(const char* sys_function, int32_t os_error);
// The core allocator's next malloc (first page) or realloc (growth) fails.
void fail_next_malloc();
void fail_next_realloc();
int32_t pending_failures();
void reset();
std::string host_path(const char* name);  // drive-form name -> file under the root
}  // namespace fakes

#endif
