// Saves its second argument as the file named by its first, as the program saves: the process a
// test kills at each step of a save. Exit status 0 saved, 1 refused (the reason on stderr).
#include <cstdio>
#include <string>

#include "SaveFile.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string reason;
  if (plotmeter::SaveFileWhole(argv[1], argv[2], reason)) return 0;
  std::fprintf(stderr, "%s\n", reason.c_str());
  return 1;
}
