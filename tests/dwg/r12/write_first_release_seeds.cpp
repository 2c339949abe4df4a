// Writes the fuzz seeds of the first releases from the fixture writer:
//   dwg_r12_seed_writer dwg/r12/fuzz_seeds
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/dwg/r12/r12_fixtures.h"

// Writes one seed drawing per first-release version into the folder given as the only argument.
int main(int argc, char** argv) {
  // Anything but exactly one argument is a usage error and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Each pair is the version string handed to the fixture writer and the seed's file name.
  const std::pair<const char*, const char*> seeds[] = {{"AC1.2", "r1_2_every_kind.dwg"},
                                                       {"AC1.40", "r1_40_every_kind.dwg"}};
  for (const auto& [version, name] : seeds) {
    const vx::test::Bytes file = vx::test::first_release_every_kind(version);
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // An unopenable path or a failed write leaves the stream failed, so the tool stops with 1.
    if (!out) return 1;
  }
  return 0;
}
