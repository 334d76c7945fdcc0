// A program that shows the stack protector at work, for the package tests; built with it in
// every Windows flavour, shipped in no bundle:
//
//   tarvel_stack_smash_probe          prints "guard <hex>", this process's stack guard
//   tarvel_stack_smash_probe smash    then writes past a buffer on its stack, which the guard
//                                     check at the function's return must stop (abort)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" uintptr_t __stack_chk_guard;

namespace {

// Byte by byte through a volatile pointer: no checked copy function sees the overrun, only the
// guard behind the buffer does.
__attribute__((noinline)) void WritePast(size_t count) {
  char buffer[16];
  volatile char* write = buffer;
  for (size_t i = 0; i < count; ++i) write[i] = 'A';
  std::printf("wrote %c\n", buffer[0]);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("guard %llx\n", static_cast<unsigned long long>(__stack_chk_guard));
  std::fflush(stdout);
  if (argc > 1 && std::strcmp(argv[1], "smash") == 0) WritePast(64);
  return 0;
}
