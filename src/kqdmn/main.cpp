// KQDMN: the window front end of the drawing manager.
#include <cstdio>

int main() {
  std::fprintf(stderr, "KQDMN: not available in this build\n");
  return 2;
}
