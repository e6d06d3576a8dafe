// KQINCL: the shared data blocks of the drafting system and their reset.
//
// The library's own functions live in the files beside this one; this file keeps the
// library buildable while it has none.
namespace {
[[maybe_unused]] constexpr int kLibraryMarker = 0;
}
