/* The stack protector's guard and failure functions, linked into every module of the Windows
   Release build in place of GCC's libssp, whose start-up asks the CryptoAPI for a provider in
   every module (a CSP is loaded and freed ten times at each start of Tarvel). The guard's bytes
   come from the system's random generator (RtlGenRandom), as Windows' own /GS cookie does
   without any provider; a smashed stack ends the process through abort(), as glibc does, so
   that the crash handler reports it. */

#include <windows.h>
#include <ntsecapi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

uintptr_t __stack_chk_guard = 0;

__attribute__((constructor(101))) static void SetUpStackGuard(void) {
  uintptr_t guard = 0;
  if (!RtlGenRandom(&guard, sizeof(guard)) || guard == 0) {
    /* The mix Windows' own cookie falls back to: time, process, thread, counter, address. */
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    guard = (uintptr_t)GetTickCount64() ^ ((uintptr_t)GetCurrentProcessId() << 32) ^
            GetCurrentThreadId() ^ (uintptr_t)counter.QuadPart ^ (uintptr_t)&guard;
    guard |= 1;
  }
  __stack_chk_guard = guard;
}

__attribute__((noreturn)) static void Fail(const char* what) {
  fputs(what, stderr);
  abort();
}

__attribute__((noreturn)) void __stack_chk_fail(void) {
  Fail("*** stack smashing detected ***: terminated\n");
}

__attribute__((noreturn)) void __stack_chk_fail_local(void) { __stack_chk_fail(); }

__attribute__((noreturn)) void __chk_fail(void) {
  Fail("*** buffer overflow detected ***: terminated\n");
}
