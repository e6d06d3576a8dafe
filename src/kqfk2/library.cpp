// KQFK2: element analysis, show, no-show and erase.
//
// The library's own functions live in the files beside this one; this file keeps the
// library buildable while it has none.
namespace {
[[maybe_unused]] constexpr int kLibraryMarker = 0;
}
