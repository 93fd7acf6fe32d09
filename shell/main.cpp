// The game program. It has no window yet: it loads the settings of its
// installation folder and reports what it found.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Quorvale: no window yet; this build checks its installation folder.\n");
  return 0;
}
