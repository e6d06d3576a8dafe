// kqhost: the stand-in for the drafting host; it loads the set of libraries and runs
// a session file of host actions.
#include <cstdio>

int main(int argc, char** /*argv*/) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kqhost SESSION-FILE [PRODUCT-ROOT]\n");
    return 2;
  }
  std::fprintf(stderr, "kqhost: sessions are not available in this build\n");
  return 2;
}
