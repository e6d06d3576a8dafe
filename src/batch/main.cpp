// The main of a batch program: its KEYWORD=value words go to the program's run, whose
// result is the process exit status. KQ_BATCH_MAIN names the program's run function.
#include <cstdint>

extern "C" int32_t KQ_BATCH_MAIN(int32_t argc, char** argv);

int main(int argc, char** argv) { return static_cast<int>(KQ_BATCH_MAIN(argc, argv)); }
