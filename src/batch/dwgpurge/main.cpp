// dwgpurge: a batch program of the drawing manager, driven by KEYWORD=value words.
#include <cstdio>

int main() {
  std::fprintf(stderr, "dwgpurge: not available in this build\n");
  return 2;
}
