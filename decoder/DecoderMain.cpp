// plotmeter-decoder: reads one picture for the program, in a process of its own under limits
// and a system call filter, so that a file that hangs or crashes a reader costs only this
// process. The program starts it with its socket on descriptor 3; the file comes with the first
// message.
#include "AddressSanitizer.h"
#include "DecoderChild.h"

#ifdef PLOTMETER_ADDRESS_SANITIZER
// The leak check at exit stops the process's threads from a process of its own (clone and
// ptrace), which the system call filter does not allow: a sanitizer build's decoder goes
// without it.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main() {
  using namespace plotmeter::decoder;
  if (!LockDownProcess()) return 2;
  InitialiseLibraries();
  if (!InstallFilter()) return 2;
  WarmUpWhileWaiting();
  return RunDecoder();
}
