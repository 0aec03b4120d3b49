// crewgun-ads: checks and simulates the ad configuration (see commands.h, or run it with --help).
#include "tools/crewgun_ads/commands.h"

#include <exception>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers: fontconfig and pango (the campaign's pictures are not drawn here, but
// their libraries are linked) keep their caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libpango\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return crewgun::ads_tool::run_ads_tool(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "crewgun-ads: " << e.what() << "\n";
    return 1;
  }
}
