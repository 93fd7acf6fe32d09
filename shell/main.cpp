// The game program.
#include "editor/map_editor.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  register_map_editor_screen();
  return program_main(argc, argv);
}

// Font configuration keeps a cache for the life of the process; sanitizer
// builds would report it at every exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
