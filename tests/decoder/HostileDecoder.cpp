// Decoders that misbehave, one per build (HOSTILE_MODE), for the program's side to refuse: each
// reads the Start message as a real one does, then does its one wrong thing.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "DecoderProtocol.h"

using namespace plotmeter;
using namespace plotmeter::decoder;

namespace {

void SendRaw(const void* data, std::size_t size) { send(kSocketFd, data, size, MSG_NOSIGNAL); }

// Progress messages of a picture of `of` rows, one for each of `rows`.
void SendProgress(std::initializer_list<std::int32_t> rows, std::int32_t of) {
  for (std::int32_t r : rows) Send(kSocketFd, Progress{r, of});
}

// A picture Result of 16 x 16 with `fd` as its pixels.
void SendPicture(int fd) {
  Result result;
  result.bitsPerPixel = 24;
  result.width = 16;
  result.height = 16;
  Send(kSocketFd, result, fd);
}

}  // namespace

int main() {
  Packet packet;
  Start start;
  if (Receive(kSocketFd, packet) != ReceiveStatus::Ok || !Parse(packet, start)) return 3;
  close(packet.fd);
  const std::string mode = HOSTILE_MODE;
  if (mode == "abort") std::abort();
  if (mode == "garbage") {
    const char junk[] = "\x0d\x00\x00\x00garbage that is no Result";
    SendRaw(junk, sizeof junk);
  } else if (mode == "oversized") {
    std::vector<char> big(64 * 1024, 'x');
    const std::uint32_t type = static_cast<std::uint32_t>(MessageType::Result);
    std::memcpy(big.data(), &type, sizeof type);
    SendRaw(big.data(), big.size());
  } else if (mode == "unsealed") {
    // The right size, but the decoder could still change the pixels under the program.
    const int fd = memfd_create("pixels", MFD_ALLOW_SEALING);
    ftruncate(fd, 16 * 16 * 4);
    SendPicture(fd);
  } else if (mode == "short") {
    // Sealed, but smaller than the sides say.
    const int fd = memfd_create("pixels", MFD_ALLOW_SEALING);
    ftruncate(fd, 16 * 4);
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    SendPicture(fd);
  } else if (mode == "progress-half") {
    // Half of a picture's rows decoded, then no further: a slow file for the load's box.
    SendProgress({50}, 100);
  } else if (mode.rfind("progress-", 0) == 0) {
    // Progress that floods (a row at a time), goes back or lies beyond the picture, then a sound
    // picture, which the program must not take after it.
    if (mode == "progress-flood") SendProgress({32, 33, 34, 35}, 1000);
    if (mode == "progress-back") SendProgress({500, 400}, 1000);
    if (mode == "progress-beyond") SendProgress({11}, 10);
    if (mode == "progress-other-of") SendProgress({500, 900}, 1000), SendProgress({1900}, 2000);
    if (mode == "progress-sound") SendProgress({32, 600, 1000}, 1000);
    const int fd = memfd_create("pixels", MFD_ALLOW_SEALING);
    ftruncate(fd, 16 * 16 * 4);
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    SendPicture(fd);
  } else if (mode == "parts") {
    // Sealed and of the right size together, but in parts of which the first is no whole page,
    // so that the second could not lie right after it.
    int fds[2];
    for (int& fd : fds) {
      fd = memfd_create("pixels", MFD_ALLOW_SEALING);
      ftruncate(fd, 16 * 16 * 2);
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    }
    Result result;
    result.bitsPerPixel = 24;
    result.width = 16;
    result.height = 16;
    Send(kSocketFd, result, fds, 2);
  } else if (mode == "hog") {
    // Takes memory until the address space limit refuses it, and tells how much it got.
    std::uint64_t got = 0;
    for (;;) {
      void* p = mmap(nullptr, 64 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) break;
      got += 64 << 20;
      if (got > (std::uint64_t{64} << 30)) break;
    }
    Result result;
    result.error = static_cast<std::int32_t>(PictureError::TooLarge);
    result.reason = std::to_string(got);
    Send(kSocketFd, result, -1);
  } else if (mode == "silent") {
    // Keeps the socket open and never answers.
    for (;;) pause();
  }
  for (;;) pause();
}
