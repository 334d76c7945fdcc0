// Test helper: prints the entrypoint arguments that ReadCommandLineArguments finds in this
// process's command line, one per line as "argument:" and the hex digits of its UTF-8 bytes.

#include <cstdio>
#include <string>

#include "runner/command_line.h"

int main() {
  for (const std::string& argument : ReadCommandLineArguments()) {
    std::printf("argument:");
    for (unsigned char c : argument) std::printf("%02x", c);
    std::printf("\n");
  }
  return 0;
}
