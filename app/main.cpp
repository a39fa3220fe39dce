// Orvane: the main program's entry.
#include "boot.h"

int main(int argc, char** argv) { return orvane::app::program_main(argc, argv); }
