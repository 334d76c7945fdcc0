// The child of the kill test: saves the two test records in turn, for ever, into the heartbeat
// file of the storage key given as its first argument (the folder comes from the environment
// the test set), going on after a failed save. A third argument is a user id to take first. Once
// its storage is built it writes one byte to the descriptor given as its second argument, then
// waits for one byte on standard input before it starts saving, so the test can start the next
// child while this one still waits; the byte (0 or 1) is the record it saves first. Once its
// first save is done it writes a second byte, and the test kills it at a random moment of the
// saves that follow: however long a busy machine takes to wake the child, every kill lands in
// its loop of saves.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "firebase/core/log.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "firebase/heartbeat/test_programs/heartbeat_kill_records.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s STORAGE_KEY READY_FD [USER_ID]\n", argv[0]);
    return 2;
  }
  if (argc == 4) {
    const uid_t user = static_cast<uid_t>(std::atoi(argv[3]));
    if (setgid(user) != 0 || setuid(user) != 0) return 1;
  }
  firebase::InstallSupportLogHook();
  firebase::Logger logger(&firebase::SystemLogger::GetInstance());
  firebase::HeartbeatStorage storage(argv[1], logger);
  const firebase::HeartbeatLog records[] = {firebase::KillTestRecord(0),
                                            firebase::KillTestRecord(1)};
  const int ready = std::atoi(argv[2]);
  // The storage's first operation looks for what killed children left: done before the test
  // times its kills, which then land in saves like any other.
  firebase::HeartbeatLog loaded;
  static_cast<void>(storage.Load(&loaded));
  char byte = 1;
  if (write(ready, &byte, 1) != 1) return 1;
  if (read(STDIN_FILENO, &byte, 1) != 1) return 1;
  unsigned long round = static_cast<unsigned char>(byte);
  static_cast<void>(storage.Save(records[round++ % 2]));
  if (write(ready, &byte, 1) != 1) return 1;
  close(ready);
  for (;; ++round) static_cast<void>(storage.Save(records[round % 2]));
}
