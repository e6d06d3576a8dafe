// The batch library shared by dwgflag, dwgpurge and dwgretitle.
namespace {
[[maybe_unused]] constexpr int kLibraryMarker = 0;
}
