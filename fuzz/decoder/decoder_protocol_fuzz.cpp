// The program's reading of its decoder's messages on arbitrary packets: the bytes go over a real
// socket pair as one packet and are received and parsed as every message the program takes. A
// message that parses is sent again and must come back as the same packet and the same values;
// nothing is read past the packet.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DecoderProtocol.h"

namespace {

using namespace plotmeter::decoder;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Pair {
  int fds[2] = {-1, -1};
  Pair() { Check(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0); }
  ~Pair() {
    close(fds[0]);
    close(fds[1]);
  }
};

// The packet that `send` puts on the socket, received.
template <typename Send>
Packet Resent(Send send) {
  Pair pair;
  Check(send(pair.fds[0]));
  Packet packet;
  Check(Receive(pair.fds[1], packet) == ReceiveStatus::Ok);
  return packet;
}

bool SamePayload(const Packet& a, const Packet& b) {
  return a.type == b.type && a.size == b.size && std::memcmp(a.payload, b.payload, a.size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2 * kMaxPacket) return 0;
  Pair pair;
  if (send(pair.fds[0], data, size, 0) != static_cast<ssize_t>(size)) return 0;
  Packet packet;
  const ReceiveStatus status = Receive(pair.fds[1], packet);
  if (status != ReceiveStatus::Ok) return 0;
  Check(packet.size <= kMaxPacket && packet.fd == -1);

  AskAgree agree;
  AskPage page;
  Result result;
  Progress progress;
  Elsewhere elsewhere;
  const int parsed = int{Parse(packet, agree)} + int{Parse(packet, page)} +
                     int{Parse(packet, result)} + int{Parse(packet, progress)} +
                     int{Parse(packet, elsewhere)};
  Check(parsed <= 1);
  if (Parse(packet, progress)) {
    Check(progress.rows >= 1 && progress.rows <= progress.of);
    // The first a load may have when it is a step or the end; never one that goes back.
    Check(ProgressFollows(Progress{}, progress) ==
          (progress.rows >= ProgressStep(progress.of) || progress.rows == progress.of));
    Check(!ProgressFollows(progress, progress));
    const Packet again = Resent([&](int fd) { return Send(fd, progress); });
    Check(SamePayload(packet, again));
  } else if (Parse(packet, agree)) {
    Check(agree.width >= 1 && agree.height >= 1);
    const plotmeter::PictureSize asked = agree.Size();
    Check(asked.bytes >= asked.pictureBytes && asked.bytes >= asked.workingBytes);
    const Packet again = Resent([&](int fd) { return Send(fd, agree); });
    Check(SamePayload(packet, again));
  } else if (Parse(packet, page)) {
    Check(page.pageCount >= 1 && page.pageCount <= kMaxPages);
    const Packet again = Resent([&](int fd) { return Send(fd, page); });
    Check(SamePayload(packet, again));
  } else if (Parse(packet, result)) {
    // A picture's result comes with its pixels' descriptor, which these bytes never carry.
    Check(result.error != 0 && result.reason.size() <= kMaxReason);
    const Packet again = Resent([&](int fd) { return Send(fd, result, -1); });
    Check(SamePayload(packet, again));
  } else if (Parse(packet, elsewhere)) {
    Check(packet.size == 0);
    const Packet again = Resent([&](int fd) { return Send(fd, elsewhere); });
    Check(SamePayload(packet, again));
  }
  return 0;
}
