// crewgun-level: the level designer's tool (see commands.h, or run it with --help).
#include "tools/crewgun_level/commands.h"

#include <exception>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers: fontconfig and pango (the pictures' text) keep their caches to the end
// of the process, and so does the JVM; none of it is a leak of the tool's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjvm.so\nleak:libfontconfig.so\nleak:libpango\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return crewgun::level_tool::run_level_tool(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "crewgun-level: " << e.what() << "\n";
    return 1;
  }
}
