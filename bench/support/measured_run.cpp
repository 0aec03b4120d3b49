/*
 * Reads the command line over the caller's defaults and checks the limits once at the end, so
 * defaults are held to them too. The scratch folder lives exactly as long as its ScratchDir
 * object.
 */
#include "bench/support/measured_run.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace bench_support {

std::optional<RunOptions> run_options(int argc, char** argv, const char* program, RunOptions o, bool takes_level) {
  const auto usage = [&] {
    std::fprintf(stderr, "usage: %s [--seconds S] [--runs N]%s\n", program, takes_level ? " [--level N]" : "");
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    // An option given last without its value matches no branch and ends in the usage text.
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--seconds") == 0 && has_value) o.seconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--runs") == 0 && has_value) o.runs = std::atoi(argv[++i]);
    else if (takes_level && std::strcmp(argv[i], "--level") == 0 && has_value) o.level = std::atoi(argv[++i]);
    else return usage();
  }
  // atof and atoi turn unreadable text into 0, which the first two limits reject.
  if (o.seconds < 2.0 || o.runs < 1 || o.level < 0) {
    std::fprintf(stderr, "%s: --seconds must be at least 2, --runs at least 1%s\n", program,
                 takes_level ? ", --level from 1" : "");
    return std::nullopt;
  }
  return o;
}

ScratchDir::ScratchDir(const char* stem) {
  // mkdtemp overwrites the six X characters in place, hence the modifiable string.
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(tmpl.data()))
    path_ = tmpl;
  else
    std::perror("mkdtemp");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace bench_support
