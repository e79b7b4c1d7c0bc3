// The executable: everything happens in kvor_main.
#include "flow/flow.h"

int main(int argc, char** argv) { return kvor_main(argc, argv); }
