// crewgun-level: the level designer's tool (see commands.h, or run it with --help).
#include "tools/crewgun_level/commands.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return crewgun::level_tool::run_level_tool(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "crewgun-level: " << e.what() << "\n";
    return 1;
  }
}
