// Test stand-ins for the transfer buffer's outside calls (see outside_fakes.cpp).
#ifndef KQ_TESTS_KQMLT_TRANS_OUTSIDE_FAKES_H
#define KQ_TESTS_KQMLT_TRANS_OUTSIDE_FAKES_H

#include <cstdint>
#include <string>

namespace fakes {
void set_root(const std::string& root);
void fail_alloc_after(int n);            // the allocation n calls from now fails
int allocations();
void fail_file_io_after(int n, int32_t os_error);  // the read or write n calls from now
void fail_open_after(int n);              // the file open n calls from now
void reset();
std::string host_path(const char* name);  // drive-form name -> file under the root
}  // namespace fakes

#endif
