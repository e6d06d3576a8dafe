// Operating-system stand-in: the drive map (internal to the stand-in layers).
#ifndef KQ_PLATFORM_OS_DRIVE_H
#define KQ_PLATFORM_OS_DRIVE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace kq::os {

// Longest drive-form path the system speaks (Windows MAX_PATH less the terminator).
constexpr std::size_t kMaxPath = 259;

// Turns a drive-form path into the Linux path under the product root. The drive
// X (a letter, or a volume name such as "V1") is the folder "x" under the root; a path without a drive is on the drive
// of the current directory, and one without a leading backslash is relative to the
// current directory. Each name is matched case-insensitively against the folder's
// entries (a name not present is kept as written). Returns 0, or the SYS error code:
// -102 when the path would leave its drive's folder (by "..", or a link that points
// outside), -106 for an empty, over-long or malformed path.
int32_t resolve(std::string_view path, std::string& linux_path);

// The current directory in drive form.
std::string cwd_drive_form();

// Case-insensitive equality of two names, with Shift-JIS double-byte characters
// compared as they are (their second byte may look like a letter).
bool names_equal(std::string_view a, std::string_view b);

}  // namespace kq::os

#endif
