// The game program.
#include "dbeditors/install.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  // The screens above the shell open from the main menu through their factories.
  install_database_editors();
  return program_main(argc, argv);
}

// Font configuration keeps a cache for the life of the process; sanitizer
// builds would report it at every exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
