// KQDMN: the window front end of the drawing manager.
#include "src/kqdmn/dmnwin/dmnwin.h"

int main(int argc, char** argv) { return dmnwin_main(argc, argv); }
