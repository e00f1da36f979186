// yarledit: the interactive graph editor. The library does the whole start-up.
#include "Startup.h"

int main(int argc, char** argv) { return StartupMain(argc, argv); }
