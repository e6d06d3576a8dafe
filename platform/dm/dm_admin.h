// Drawing manager stand-in: setting a store up (schema, description files, commands).
// Used by IDMINI_idm_initial for the bundled example store, by the kqdmadmin tool and
// by the tests' fixtures. Not exported from the library.
#ifndef KQ_PLATFORM_DM_ADMIN_H
#define KQ_PLATFORM_DM_ADMIN_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dm/dm_internal.h"

namespace kqdm::admin {

constexpr int kSchemaVersion = 4;

// A store of version 1 (without the rows of filed drawings) is brought to this version
// when it is opened: 0, or an SQLite code (the store stays as it was).
int32_t upgrade_schema(Db* db, int version);

// The statements that make every table and index of a store of this version (the
// embedded store's words; the server translates them).
std::vector<const char*> table_definitions();

// Creates every table; 0 or 1 with a message.
int32_t create_schema(Db* db, std::string* message);

// Runs the lines of a description (one command a line, '#' remarks); 0 or 1 with a
// message naming the line. Runs in one transaction: a bad line leaves nothing.
int32_t load_description(Db* db, const std::string& root, const std::string& text,
                         std::string* message);

// One command, already split into words (see the README's kqdmadmin section):
//   config KEY VALUE | volume NO NAME DEVICE PATH | group VOL GRP | owner VOL GRP USR |
//   fields VOL GRP|* W CODE ... | account ID HASH [master] [os=LOGIN] |
//   grant ID VOL GRP|* USR|* RIGHTS | drawing VOL GRP USR NAME [RO|LK|RW] [password=HASH]
//   [protected] | fault VOL NAME|* CODE [TIMES]
// Words may hold \xHH escapes for Shift-JIS bytes.
int32_t run_command(Db* db, const std::string& root, const std::vector<std::string>& words,
                    std::string* message);

// Copies every row of the embedded store from into the empty store of the server to,
// and the files of its filed drawings (ROOT/volumeN) as the server's images, in one
// transaction: 0, or 1 with a message and nothing written.
int32_t copy_store(Db* from, Db* to, const std::string& root, std::string* message);

// 0 when the rows the layer reads back hold what its writers make (volume numbers
// 1-254, name fields 1 to 50 wide); 1 with a message naming the first damaged row.
int32_t check_rows(Db* db, std::string* message);

// A volume's folder: PATH as stored, made absolute against the product root.
std::string volume_path(const std::string& root, const std::string& stored);

// True when the existing folder lies inside the product root once every link on the
// way is resolved (volume folders never lead out of the product folder).
bool inside_root(const std::string& root, const std::string& folder);

// The file that holds drawing number id on a volume folder.
std::string drawing_file(const std::string& volume_folder, int64_t id);

// Opens the new file of a drawing whose row the caller has just made in its open
// transaction: exclusively, never through a link. A file already at the name belongs
// to no drawing (no committed row holds the number) and is what a command killed before
// its commit left: it is removed and the name taken. A descriptor, or -1 (errno set).
int open_new_drawing_file(const std::string& path);

// Splits a line into words at blanks; "\xHH" and "\\" escapes are decoded.
std::vector<std::string> split_words(const std::string& line);

}  // namespace kqdm::admin

#endif
