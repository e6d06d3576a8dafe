// Naming the source drawing of an import: the drawing-manager and OS-file key-in
// parsers, the pattern shortening, the answer to the source-drawing prompt with its
// volume, privilege and drawing checks, and the drawing-id step's prompt loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/keyin_checks.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kqparts1/commands/commands.h"
#include "tests/kqparts1/source_values_fixture.h"

using namespace kq::parts::cmd;
using kqtest::SavedSourceValues;
namespace fs = std::filesystem;

namespace {

// The flags add 1 for a volume, 2 for a group, 4 for a user and 8 for a drawing name, so 13 means
// all but the group. Fields without their bit are expected as empty strings, not left untouched.
struct VgudCase {
  const char* text;
  int32_t result, flags;
  const char *volume, *group, *user, *drawing;
};

TEST(DrawingKeyIn, DrawingManagerFormFields) {
  // The rows cover the fallback as well as the plain forms: a field that is too wide, or a ","
  // with no volume before it, turns all the remaining text, delimiters included, into the drawing
  // name. In "A:GRPXY,U/D" the five-letter group does not fit, so the name is "GRPXY,U/D" and the
  // flags are 1 + 8 = 9.
  const VgudCase cases[] = {
      {"A:GR,USR/DWG-1", 0, 15, "A", "GR", "USR", "DWG-1"},
      {"USR/DWG-1", 0, 12, "", "", "USR", "DWG-1"},
      {"GR,USR/DWG-1", 0, 8, "", "", "", "GR,USR/DWG-1"},  // "," before any ":"
      {"A:GR", 0, 3, "A", "GR", "", ""},
      {"A:", 0, 1, "A", "", "", ""},
      {"AB:GR,USR/DWG", 0, 8, "", "", "", "AB:GR,USR/DWG"},  // volume of two characters
      {":GR,USR", 0, 6, "", "GR", "USR", ""},
      {"A:GRPXY,U/D", 0, 9, "A", "", "", "GRPXY,U/D"},  // group wider than 4
      {"A:GR,USR/", 2005, 7, "A", "GR", "USR", ""},      // empty name behind the "/"
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12", 2005, 0, "", "", "", ""},  // 28 characters
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1", 0, 8, "", "", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"},
      {"A:,U/D", 0, 13, "A", "", "U", "D"},  // an empty group is given but removed
  };
  for (const VgudCase& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t flags = 0;
    // Each buffer is its field's widest text plus the terminator: 1, 4, 6 and 27 characters. A
    // parser that accepted one character more would write past the end.
    char v[2], g[5], u[7], d[28];
    EXPECT_EQ(C_parts_keyvgud(static_cast<int32_t>(std::strlen(c.text)), c.text, &flags, v, g, u, d), c.result);
    EXPECT_EQ(flags, c.flags);
    EXPECT_STREQ(v, c.volume);
    EXPECT_STREQ(g, c.group);
    EXPECT_STREQ(u, c.user);
    EXPECT_STREQ(d, c.drawing);
  }
  // The flags are input as well as output: a bit above the four field bits is refused with 10
  // before the text matters. That is why the loop above sets them to 0 for each row.
  int32_t flags = 16;
  char v[2], g[5], u[7], d[28];
  EXPECT_EQ(C_parts_keyvgud(3, "A:B", &flags, v, g, u, d), 10);
  flags = 0;
  // The length and the text are checked separately: an empty text with a length of 3 gives 2012, a
  // length of 0 gives 2011 even though there is text.
  EXPECT_EQ(C_parts_keyvgud(3, "", &flags, v, g, u, d), 2012);
  EXPECT_EQ(C_parts_keyvgud(0, "A:B", &flags, v, g, u, d), 2011);
  // Only the given length is read.
  EXPECT_EQ(C_parts_keyvgud(4, "A:GR,USR/DWG", &flags, v, g, u, d), 0);
  EXPECT_EQ(flags, 3);
  EXPECT_STREQ(g, "GR");
}

// A plain model of the drawing-manager rules: the next field is the one whose
// delimiter comes first among those not given yet.
struct Fields {
  int32_t result = 0, flags = 0;
  std::string f[4];  // volume, group, user, drawing name
};

// Works on the text from st onwards, taking one field per round. Fields are not tied to one order:
// "U/A:D" gives user U first, then volume A, and the rest D as the name, flags 4 + 1 + 8 = 13.
Fields vgud_model(const std::string& s) {
  Fields o;
  const char delim[3] = {':', ',', '/'};
  const std::size_t width[3] = {1, 4, 6};
  int32_t given = 0;
  std::size_t st = 0;
  // The loop ends because each round that continues sets one more bit in given, and once the user
  // is given and no delimiter is left the rest can only be the name.
  for (;;) {
    std::size_t best = std::string::npos;
    int which = -1;
    for (int k = 0; k < 3; ++k)
      if (!(given >> k & 1)) {
        const std::size_t p = s.find(delim[k], st);
        // The strict comparison also handles a missing delimiter: find then gives npos, which is
        // never below best, so which stays -1 when none is found.
        if (p < best) best = p, which = k;
      }
    int target = 3;
    std::size_t end = s.size();
    // With no delimiter left, the rest belongs to the field that follows the last one given: the
    // group after a volume, the user after a group, the name after a user. With nothing given it
    // is the name, so "ABC" is a drawing and "A:ABC" a group.
    if (which < 0) target = (given & 4) ? 3 : (given & 2) ? 2 : (given & 1) ? 1 : 3;
    else if (!(which == 1 && !(given & 1))) target = which, end = best;
    // The width test decides between a field and the name. In "AB:GR,USR/DWG" the two characters
    // before ":" exceed the volume's width of 1, so nothing is consumed and the name starts at st
    // with "AB".
    if (target < 3 && end - st <= width[target]) {
      o.f[target] = s.substr(st, end - st);
      given |= 1 << target;
      // Only a field that ran to the end of the text stops here. After a delimiter at the very
      // end, another round runs with an empty rest, which is how "A:GR,USR/" reaches the
      // empty-name refusal 2005 with flags 7.
      if (end == s.size()) break;
      st = end + 1;
      continue;
    }
    const std::string d = s.substr(st);
    if (d.empty() || d.size() > 27) o.result = 2005;
    else o.f[3] = d, given |= 8;
    break;
  }
  // Empty fields lose their bit only after the loop, because inside it they must count as given.
  // In "A:,U/D" the empty group lets the search move on to "/", and the final flags drop from 15
  // to 13.
  for (int k = 0; k < 3; ++k)
    if (o.f[k].empty()) given &= ~(1 << k);
  o.flags = given;
  return o;
}

TEST(DrawingKeyIn, RandomTextsFollowThePlainModel) {
  std::mt19937 rng(60);
  const char alphabet[] = {':', ',', '/', '"', ' ', 'A', 'b', '7', '\x82', '\xa0', '*', '\\'};
  for (int n = 0; n < 5000; ++n) {
    // The fixed seed gives the same sequence of texts on each run. Lengths run from 1 to 40, past
    // the 27 a name may have, so refusals are drawn too, and the alphabet holds no zero byte that
    // would end the text before len.
    std::string s;
    const int len = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i) s += alphabet[rng() % sizeof alphabet];
    SCOPED_TRACE(s);
    const Fields m = vgud_model(s);
    int32_t flags = 0;
    char v[2], g[5], u[7], d[28];
    // The fields are compared after a refusal too, so the parser has to terminate all four buffers
    // even when it returns 2005, and keep the fields it had already recognised.
    ASSERT_EQ(C_parts_keyvgud(len, s.c_str(), &flags, v, g, u, d), m.result);
    ASSERT_EQ(flags, m.flags);
    ASSERT_EQ(std::string(v), m.f[0]);
    ASSERT_EQ(std::string(g), m.f[1]);
    ASSERT_EQ(std::string(u), m.f[2]);
    ASSERT_EQ(std::string(d), m.f[3]);
  }
}

TEST(DrawingKeyIn, PatternShortening) {
  // Each part between commas is cut behind its first "*", on its own: "AB*CD*" becomes "AB*" and
  // "X*Y" becomes "X*". A part without "*" stays whole, and an empty part keeps its comma.
  const char* cases[][2] = {{"AB*CD*,X*Y", "AB*,X*"}, {"ABC", "ABC"}, {"*X,*", "*,*"}, {",*A", ",*"}, {"", ""}};
  for (auto& c : cases) {
    char out[256];
    C_parts_dwgynkey_wildstrip(c[0], out);
    EXPECT_STREQ(out, c[1]) << c[0];
  }
}

// Gives each test its own volume folder under a temporary root, with a link leading out of it, and
// clears the shared dialogue, drawing and setting state, which would otherwise carry over from one
// test to the next.
class OsRoot : public ::testing::Test {
 protected:
  SavedSourceValues saved_values_;
  fs::path root, outside;
  std::string saved_root;
  void SetUp() override {
    saved_root = kq_os_root();
    char t[] = "/tmp/kq_keyin_XXXXXX";
    root = ::mkdtemp(t);
    char o[] = "/tmp/kq_keyout_XXXXXX";
    // This folder lies beside the root, not in it, so a path through LINK really leaves the volume
    // although its text contains no "..".
    outside = ::mkdtemp(o);
    fs::create_directories(root / "a" / "MY DIR");
    fs::create_directories(root / "a" / "PARTS");
    fs::create_symlink(outside, root / "a" / "LINK");
    kq_os_set_root(root.c_str());
    kq_dialogue_reset();
    kq_trace_clear();
    kq_drm_reset();
    kq_flut_call_cb_reset();
    kq_flut_set_cfgsys(0);
    kq_flut_set_wild(nullptr, nullptr);
    PARTSCOM.w[0] = 0;
    WILDEX.b[4] = 0;
  }
  void TearDown() override {
    kq_os_set_root(saved_root.c_str());
    kq_drm_reset();
    kq_flut_call_cb_reset();
    kq_flut_set_cfgsys(0);
    PARTSCOM.w[0] = 0;
    WILDEX.b[4] = 0;
    // With an error code, remove_all reports a failure instead of throwing out of the teardown. It
    // removes LINK itself without following it, so the outside folder needs its own removal.
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::remove_all(outside, ec);
  }
};

struct HpfCase {
  const char* text;
  int32_t result, flags, volume;
  const char *path, *file;
};

TEST_F(OsRoot, OperatingSystemFormParts) {
  // Both strings are named variables because the table keeps only their c_str pointers, which must
  // stay valid until the loop is done.
  const std::string long_path = "A:\\" + std::string(78, 'P');    // 81 characters
  const std::string long_file = "A:\\PARTS " + std::string(25, 'F');
  const HpfCase cases[] = {
      {"\"A:\\MY DIR\" PART1", 0, 15, 1, "\\MY DIR", "PART1"},
      {"A:\\PARTS   PART1", 0, 15, 1, "\\PARTS", "PART1"},
      {"a:\\parts", 0, 7, 1, "\\parts", ""},
      {"PART1", 0, 8, 0, "", ""},  // file name alone
      {"\"A:\\MY DIR PART1", 2012, 0, 0, "", ""},  // the quote is never closed
      {"A:\\PARTS\\..\\.. PART1", 2017, 6, 0, "", ""},
      {"A:\\..\\X PART1", 2017, 6, 0, "", ""},
      {"A:\\LINK\\X PART1", 2017, 6, 0, "", ""},  // a link out of the volume folder
      {"\\PARTS PART1", 2017, 6, 0, "", ""},      // no drive
      {"/etc PART1", 2017, 6, 0, "", ""},
      {"AB:C:\\X PART1", 2017, 6, 0, "", ""},     // a second drive
      {long_path.c_str(), 2017, 6, 0, "", ""},
      {long_file.c_str(), 2005, 7, 1, "\\PARTS", ""},  // 25 characters: refused, not copied
  };
  for (const HpfCase& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t flags = 0;
    char drive[10], path[256], file[25];
    // The volume starts at 9, a value no row expects, so the rows with volume 0 show that the
    // parser writes it even when it refuses the text.
    unsigned char volume = 9;
    EXPECT_EQ(C_parts_keyhpf(static_cast<int32_t>(std::strlen(c.text)), c.text, &flags, drive, &volume, path, file),
              c.result);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(volume, c.volume);
    EXPECT_STREQ(path, c.path);
    // The row for "PART1" alone has an empty file column, so its expected file name is put in
    // here. A new row of that kind would need the same treatment.
    EXPECT_STREQ(file, std::strcmp(c.text, "PART1") == 0 ? "PART1" : c.file);
  }
  // The wanted parts: only the file name.
  int32_t flags = 8;
  char drive[10], path[256], file[25];
  unsigned char volume = 0;
  // On entry, flags of 0 let the parser return whatever parts it finds, while 8 asks for the file
  // name alone: the path in the text is passed over and comes back empty.
  EXPECT_EQ(C_parts_keyhpf(14, "A:\\PARTS PART1", &flags, drive, &volume, path, file), 0);
  EXPECT_EQ(flags, 8);
  EXPECT_STREQ(path, "");
  EXPECT_STREQ(file, "PART1");
}

TEST_F(OsRoot, RandomOperatingSystemTextsStayInTheirFields) {
  std::mt19937 rng(61);
  const char* pieces[] = {"A:", "\\", "/", "..", ".", "\"", " ", "MY DIR", "LINK", "PART1", "x", "\x82\xa0", ":"};
  for (int n = 0; n < 3000; ++n) {
    std::string s;
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    if (s.size() > 80) s.resize(80);
    SCOPED_TRACE(s);
    int32_t flags = 0;
    char drive[10], path[256], file[25];
    unsigned char volume = 0;
    const int32_t r = C_parts_keyhpf(static_cast<int32_t>(s.size()), s.c_str(), &flags, drive, &volume, path, file);
    // The buffers are not initialised, so a terminator found within each one, on refused texts as
    // well, shows that the parser both ended the field and stayed inside it.
    ASSERT_LT(strnlen(drive, sizeof drive), sizeof drive);
    ASSERT_LT(strnlen(path, sizeof path), sizeof path);
    ASSERT_LT(strnlen(file, sizeof file), sizeof file);
    ASSERT_EQ(flags & ~15, 0);
    if (r != 0 || (flags & 4) == 0) continue;
    // Backslashes around the path and "/" turned into "\" make each component stand between two
    // backslashes, so one search finds ".." at the start, middle or end, while a name such as
    // "..x" does not match.
    std::string p = "\\" + std::string(path) + "\\";
    for (char& c : p)
      if (c == '/') c = '\\';
    EXPECT_EQ(p.find("\\..\\"), std::string::npos);
    EXPECT_EQ(p.find("\\LINK\\"), std::string::npos);  // the link out is never accepted
    EXPECT_EQ(volume, 1);
  }
}

// The answer to the source-drawing prompt on volume 1 (kind 2), group GR, user USR.
class SourcePrompt : public OsRoot {
 protected:
  // The base set-up must come first, since it resets the drawing manager and would undo the volume
  // and rights given here. Values 1 to 4 hold volume, group, user and drawing; 17 to 19 hold
  // volume, path and file for the OS-file form.
  void SetUp() override {
    OsRoot::SetUp();
    kq_drm_set_volume(1, 2, 0);
    const int32_t all[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14};
    kq_drm_logon(all, 11);
    const unsigned char one = 1;
    C_parts_paglval(21, 1, const_cast<unsigned char*>(&one));
    set(2, "GR", 4);
    set(3, "USR", 6);
    set(4, "OLD", 20);
    set(19, "OLDFILE", 24);
    C_parts_paglval(21, 17, const_cast<unsigned char*>(&one));
    set(18, "", 255);
  }
  // Code 21 stores a value and 31, in get, reads it. The zeroed 256-byte field pads the text, and
  // the copy is cut to the value's width.
  static void set(int32_t n, const char* text, std::size_t width) {
    char field[256] = {};
    std::memcpy(field, text, std::min(width, std::strlen(text)));
    C_parts_paglval(21, n, field);
  }
  static std::string get(int32_t n) {
    char field[257] = {};
    C_parts_paglval(31, n, field);
    return field;
  }
  static void key(const char* text) {
    kq_attention a{};
    a.kind = KQ_ATTN_KEYIN;
    std::snprintf(a.text, sizeof a.text, "%s", text);
    kq_attn_push(&a);
    int32_t record[4] = {};
    // Taking the attention off the queue makes it the current one, which is where C_parts_dwgynkey
    // finds the keyed text.
    DLM_attn_attn(12, record);
  }
  static bool traced(const char* text) { return kq_trace_find(text, 0) >= 0; }
  int32_t answer(const char* text, uint32_t* kept) {
    key(text);
    // Cleared after the key-in and before the call, so that traced() sees only what this one
    // answer caused.
    kq_trace_clear();
    return C_parts_dwgynkey(KQ_ATTN_KEYIN, kept);
  }
};

TEST_F(SourcePrompt, KeyInNamesChecksAndStoresTheDrawing) {
  uint32_t kept = 0;
  EXPECT_EQ(answer("usr2/dwg-1", &kept), 0);
  EXPECT_EQ(kept, 0u);
  EXPECT_EQ(get(3), "USR2");
  EXPECT_EQ(get(4), "DWG-1");
  EXPECT_EQ(get(2), "GR");
  // The group was not keyed, so the check runs with the stored GR, and it sees the names already
  // in capitals.
  EXPECT_TRUE(traced("C_drm_drmchk(30, 1, \"GR\", \"USR2\", \"DWG-1\")"));
  // Only volume, group and user: stored, and the caller asks again.
  EXPECT_EQ(answer(":G2,U2", &kept), 2061);
  EXPECT_EQ(get(2), "G2");
  EXPECT_EQ(get(3), "U2");
  EXPECT_EQ(get(4), "DWG-1");
}

struct Refusal {
  const char* text;
  int32_t result;
  const char* message;
};

TEST_F(SourcePrompt, RefusalsKeepTheValuesAndPutTheTextBack) {
  const Refusal cases[] = {
      {"A:GR,USR/", 2005, "msg 7/322"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12", 2005, "msg 7/322"},
      {"AB:GR,USR/DWG", 2005, "msg 7/322"},        // the 13-character name is no drawing name
      {"USR/ABCDEFGHIJKLMNOPQRSTU", 2005, "msg 7/322"},  // 21 characters: no drawing id
      {"Z:GR,USR/DWG", 2001, "msg 25/421"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t kept = 0;
    EXPECT_EQ(answer(c.text, &kept), c.result);
    // A kept value other than 0 goes with the text being put back for editing; an accepted answer
    // leaves it at 0.
    EXPECT_NE(kept, 0u);
    EXPECT_TRUE(traced(c.message));
    EXPECT_TRUE(traced("edit text"));
    EXPECT_EQ(get(3), "USR");
    EXPECT_EQ(get(4), "OLD");
  }
  // Privileges: the list right (0) first, then the read right (1).
  const int32_t list_only[] = {0};
  kq_drm_logon(list_only, 1);
  uint32_t kept = 0;
  EXPECT_EQ(answer("U9/DWG", &kept), 2038);
  EXPECT_TRUE(traced("msg 7/357"));
  kq_drm_logon(nullptr, 0);
  // Both missing rights return 2038, so only the message tells them apart: 7/357 with the list
  // right alone, 25/424 with no rights.
  EXPECT_EQ(answer("U9/DWG", &kept), 2038);
  EXPECT_TRUE(traced("msg 25/424"));
  EXPECT_EQ(get(3), "USR");
}

TEST_F(SourcePrompt, DrawingCheckResults) {
  const struct {
    int32_t code, status;
    const char* message;
  } cases[] = {{1, 2045, "msg 25/430"}, {20, 2039, "msg 7/357"}, {60, 2038, "msg 25/80"},
               {65, 2039, "msg 7/357"}, {90, 2039, "msg 7/357"}, {7, 2045, "msg 25/430"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The next drawing check returns the case's code. Code 7 gets the same status and message as
    // 1, while 20, 65 and 90 share another pair.
    kq_fail_next("C_drm_drmchk", c.code);
    uint32_t kept = 0;
    EXPECT_EQ(answer("U9/DWG", &kept), c.status);
    EXPECT_TRUE(traced(c.message));
    EXPECT_TRUE(traced("edit text"));
    EXPECT_EQ(get(4), "OLD");
  }
  // A drawing that must be brought in first: cancelled there (3001), or brought in.
  kq_drm_set_state("DWG", 0, 0x2);
  // One cancel is queued, so it is used up by the first answer; the same answer given again brings
  // the drawing in and stores it.
  kq_flut_queue_call_cb(1);
  uint32_t kept = 0;
  EXPECT_EQ(answer("U9/DWG", &kept), 3001);
  EXPECT_TRUE(traced("C_flut_call_cb(2, 1, \"GR\", \"U9\", \"DWG\", 0)"));
  EXPECT_EQ(get(4), "OLD");
  EXPECT_EQ(answer("U9/DWG", &kept), 0);
  EXPECT_EQ(get(4), "DWG");
}

TEST_F(SourcePrompt, WildcardNameSetsTheListFilter) {
  uint32_t kept = 0;
  // Extension off: the name goes to the drawing name check.
  EXPECT_EQ(answer("U9/AB*CD*", &kept), 2005);
  WILDEX.b[4] = 0x02;
  const int32_t r = answer("U9/AB*CD*", &kept);
  EXPECT_NE(r, 0);
  EXPECT_EQ(get(3), "U9");  // stored at once for the list
  EXPECT_EQ(get(4), "OLD");
  char record[256] = {};
  ASSERT_EQ(C_flut_wildrtrv(6, record), 0);
  // The keyed "AB*CD*" is shortened to "AB*" as in the pattern test, and ",*" follows as a second
  // part that matches anything.
  EXPECT_STREQ(IDM_idm_idmmodel_getModelnameS(record), "AB*,*");
}

TEST_F(SourcePrompt, OperatingSystemFileAnswers) {
  kq_flut_set_cfgsys(1);
  PARTSCOM.w[0] = 1;
  uint32_t kept = 0;
  EXPECT_EQ(answer("\"A:\\MY DIR\" part1", &kept), 0);
  EXPECT_EQ(get(18), "\\MY DIR");
  EXPECT_EQ(get(19), "PART1");
  // The same check serves both forms: here the group is empty, the path stands in the user's place
  // and the file name in the drawing's.
  EXPECT_TRUE(traced("C_drm_drmchk(30, 1, \"\", \"\\MY DIR\", \"PART1\")"));
  const Refusal cases[] = {
      {"A:\\..\\X PART2", 2017, "msg 7/384"},
      {"A:\\LINK PART2", 2017, "msg 7/384"},
      {"\"A:\\MY DIR PART2", 2012, "msg 7/322"},
      {"A:\\PARTS ABCDEFGHIJKLMNOPQRSTUVWXY", 2005, "msg 7/322"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(answer(c.text, &kept), c.result);
    EXPECT_TRUE(traced(c.message));
    EXPECT_EQ(get(18), "\\MY DIR");
    EXPECT_EQ(get(19), "PART1");
  }
  EXPECT_EQ(C_parts_dwgynkey(1, &kept), 212);
}

TEST_F(SourcePrompt, DrawingIdStepAsksUntilADrawingIsNamed) {
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", "A:GR,USR/");
  kq_attn_push(&a);
  std::snprintf(a.text, sizeof a.text, "%s", ":G3,U3");
  kq_attn_push(&a);
  std::snprintf(a.text, sizeof a.text, "%s", "U3/DWG-7");
  kq_attn_push(&a);
  uint32_t kept = 0;
  // All answers are queued beforehand because the step loops inside this one call: the first is
  // refused, the second stores G3 and U3 but names no drawing, and the third ends the loop.
  EXPECT_EQ(C_parts_mndwgid(&kept), 0);
  EXPECT_EQ(get(2), "G3");
  EXPECT_EQ(get(4), "DWG-7");
  EXPECT_TRUE(traced("msg 7/76"));
  // A function key ends the step and puts the drawing id back.
  set(4, "KEEP", 20);
  kq_attention f{};
  f.kind = KQ_ATTN_KEYIN;
  std::snprintf(f.text, sizeof f.text, "%s", "U3/NEW");
  // The failed check makes the step ask again instead of accepting U3/NEW, so the function key is
  // read as the next answer and the step returns 6.
  kq_fail_next("C_drm_drmchk", 1);
  kq_attn_push(&f);
  f.kind = KQ_ATTN_FKEY;
  kq_attn_push(&f);
  EXPECT_EQ(C_parts_mndwgid(&kept), 6);
  EXPECT_EQ(get(4), "KEEP");
}

}  // namespace
