// plotmeter-decoder: reads one picture for the program, in a process of its own under limits
// and a system call filter, so that a file that hangs or crashes a reader costs only this
// process. The program starts it with its socket on descriptor 3; the file comes with the first
// message.
#include "DecoderChild.h"

int main() {
  using namespace plotmeter::decoder;
  if (!LockDownProcess()) return 2;
  InitialiseLibraries();
  if (!InstallFilter()) return 2;
  return RunDecoder();
}
