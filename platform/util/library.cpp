// Stand-in for the utility libraries (KQUT1-4, KQGP1, KQTY1, ... ).
//
// The library's own functions live in the files beside this one; this file keeps the
// library buildable while it has none.
namespace {
[[maybe_unused]] constexpr int kLibraryMarker = 0;
}
