/*
 * Turns the messages between the program and a decoder into single socket packets and back. Each
 * packet is a 32-bit type followed by the fields in host byte order, with descriptors travelling
 * beside it as ancillary data. Send builds one through Writer. On the other side Receive checks
 * the envelope, and the Parse overloads then check type, exact length and value ranges. A receiver
 * can try one Parse after another on the same packet, as LoadIn does. A message's Send and Parse
 * must keep the same field order and widths.
 */
#include "DecoderProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace plotmeter::decoder {

namespace {

// Writes fields one after another into a packet's bytes.
class Writer {
 public:
  explicit Writer(MessageType type) { Put(static_cast<std::uint32_t>(type)); }
  // Copies the value at its own width, so a field's type in the message struct fixes its size on
  // the wire. The room left is not checked here: a message's fields must fit in kMaxPacket
  // together.
  template <typename T>
  void Put(T value) {
    std::memcpy(m_bytes + m_size, &value, sizeof value);
    m_size += sizeof value;
  }
  void PutBytes(const std::string& s) {
    std::memcpy(m_bytes + m_size, s.data(), s.size());
    m_size += s.size();
  }
  // With no descriptor the count is 0, so the -1 behind the pointer is never read.
  bool SendTo(int socket, int fd = -1) const { return SendTo(socket, &fd, fd >= 0 ? 1 : 0); }
  bool SendTo(int socket, const int* fds, int count) const {
    iovec io{const_cast<std::uint8_t*>(m_bytes), m_size};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxPixelFiles * sizeof(int))] = {};
    if (count < 0 || count > kMaxPixelFiles) return false;
    if (count > 0) {
      const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(int);
      msg.msg_control = control;
      // The buffer length includes the padding after the data, while cmsg_len below leaves it out:
      // for one descriptor on 64-bit Linux, 24 against 20.
      msg.msg_controllen = CMSG_SPACE(bytes);
      cmsghdr* c = CMSG_FIRSTHDR(&msg);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(bytes);
      std::memcpy(CMSG_DATA(c), fds, bytes);
    }
    ssize_t sent;
    // MSG_NOSIGNAL makes a peer that has gone a failed send instead of a SIGPIPE, which would by
    // default end the process.
    do sent = sendmsg(socket, &msg, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(m_size);
  }

 private:
  std::uint8_t m_bytes[kMaxPacket + sizeof(std::uint32_t)] = {};
  std::size_t m_size = 0;
};

// Reads fields of a payload of exactly the expected length.
class Reader {
 public:
  Reader(const Packet& packet, MessageType type) : m_packet(packet), m_ok(packet.type == type) {}
  template <typename T>
  T Get() {
    T value{};
    if (m_ok && m_at + sizeof value <= m_packet.size) {
      std::memcpy(&value, m_packet.payload + m_at, sizeof value);
      m_at += sizeof value;
    } else {
      m_ok = false;
    }
    return value;
  }
  // Does not look at m_ok, so callers test Ok() first. m_at never passes the packet's size, so the
  // length cannot wrap.
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(m_packet.payload + m_at), m_packet.size - m_at);
    m_at = m_packet.size;
    return s;
  }
  bool Ok() const { return m_ok; }
  // Whether every field was there and nothing is left over; no descriptor came unless allowed.
  bool Done(bool fdAllowed = false) const {
    return m_ok && m_at == m_packet.size && (fdAllowed || m_packet.fd < 0);
  }

 private:
  const Packet& m_packet;
  std::size_t m_at = 0;
  bool m_ok;
};

}  // namespace

bool Send(int socket, const Start& m, int fd) {
  Writer w(MessageType::Start);
  w.Put(m.largePictureBytes);
  w.Put(m.pngOnly);
  w.Put(m.copies);
  return w.SendTo(socket, fd);
}

bool Send(int socket, const AgreeAnswer& m) {
  Writer w(MessageType::AgreeAnswer);
  w.Put(m.yes);
  return w.SendTo(socket);
}

bool Send(int socket, const PageAnswer& m) {
  Writer w(MessageType::PageAnswer);
  w.Put(m.chosen);
  w.Put(m.page);
  w.Put(m.dotsPerInch);
  return w.SendTo(socket);
}

bool Send(int socket, const AskAgree& m) {
  Writer w(MessageType::AskAgree);
  w.Put(m.width);
  w.Put(m.height);
  w.Put(m.pictureBytes);
  w.Put(m.workingBytes);
  return w.SendTo(socket);
}

bool Send(int socket, const AskPage& m) {
  Writer w(MessageType::AskPage);
  w.Put(m.pageCount);
  return w.SendTo(socket);
}

bool Send(int socket, const Result& m, int fd) { return Send(socket, m, &fd, fd >= 0 ? 1 : 0); }

bool Send(int socket, const Result& m, const int* fds, int count) {
  Writer w(MessageType::Result);
  w.Put(m.error);
  w.Put(m.bitsPerPixel);
  w.Put(m.width);
  w.Put(m.height);
  w.Put(m.page);
  w.Put(m.dotsPerInch);
  // Cut to the length that Parse accepts; a longer reason would have the whole result refused.
  w.PutBytes(m.reason.substr(0, kMaxReason));
  return w.SendTo(socket, fds, count);
}

bool Send(int socket, const Progress& m) {
  Writer w(MessageType::Progress);
  w.Put(m.rows);
  w.Put(m.of);
  return w.SendTo(socket);
}

bool Send(int socket, const Elsewhere&) { return Writer(MessageType::Elsewhere).SendTo(socket); }

// On Ok the descriptors in the packet are the caller's to close; on Malformed they are closed
// already.
ReceiveStatus Receive(int socket, Packet& packet) {
  packet = Packet{};
  // One byte more than the longest packet, so that a longer one shows as truncated.
  std::uint8_t bytes[sizeof(std::uint32_t) + kMaxPacket + 1];
  iovec io{bytes, sizeof bytes};
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  // Room for one descriptor more than a packet may bring, so that more show as too many.
  alignas(cmsghdr) char control[CMSG_SPACE((kMaxPixelFiles + 1) * sizeof(int))];
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t got;
  // Close-on-exec is set as the descriptors arrive, leaving no moment in which a process started
  // by another thread could inherit them.
  do got = recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  // An error and a zero-length packet count as the end of the connection too.
  if (got <= 0) return ReceiveStatus::Closed;

  int fds = 0;
  bool odd = (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
      odd = true;
      continue;
    }
    const std::size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < n; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      // Descriptors beyond the limit are closed at once but still counted, so that the check below
      // refuses the packet.
      if (fds++ < kMaxPixelFiles)
        packet.fds[packet.fdCount++] = fd;
      else
        close(fd);
    }
  }
  if (packet.fdCount > 0) packet.fd = packet.fds[0];
  const std::size_t size = static_cast<std::size_t>(got);
  // A packet one byte too long fits the buffer without being marked truncated, so its size is
  // tested as well as the flags.
  if (odd || fds > kMaxPixelFiles || size < sizeof(std::uint32_t) ||
      size > sizeof(std::uint32_t) + kMaxPacket) {
    for (int i = 0; i < packet.fdCount; ++i) close(packet.fds[i]);
    packet.fd = -1;
    // Cleared so that an owner such as PacketFds does not close the same numbers again.
    packet.fdCount = 0;
    return ReceiveStatus::Malformed;
  }
  std::uint32_t type;
  std::memcpy(&type, bytes, sizeof type);
  // The type may be a number no message has; then no Parse matches it.
  packet.type = static_cast<MessageType>(type);
  packet.size = size - sizeof type;
  std::memcpy(packet.payload, bytes + sizeof type, packet.size);
  return ReceiveStatus::Ok;
}

bool Parse(const Packet& packet, Start& m) {
  Reader r(packet, MessageType::Start);
  m.largePictureBytes = r.Get<std::uint64_t>();
  m.pngOnly = r.Get<std::uint32_t>();
  m.copies = r.Get<std::uint32_t>();
  return r.Done(true) && packet.fdCount <= 1 && m.pngOnly <= 1 && m.copies >= 1 && m.copies <= 2;
}

bool Parse(const Packet& packet, AgreeAnswer& m) {
  Reader r(packet, MessageType::AgreeAnswer);
  m.yes = r.Get<std::uint32_t>();
  return r.Done() && m.yes <= 1;
}

bool Parse(const Packet& packet, PageAnswer& m) {
  Reader r(packet, MessageType::PageAnswer);
  m.chosen = r.Get<std::uint32_t>();
  m.page = r.Get<std::int32_t>();
  m.dotsPerInch = r.Get<std::int32_t>();
  return r.Done() && m.chosen <= 1;
}

bool Parse(const Packet& packet, AskAgree& m) {
  Reader r(packet, MessageType::AskAgree);
  m.width = r.Get<std::int64_t>();
  m.height = r.Get<std::int64_t>();
  m.pictureBytes = r.Get<std::uint64_t>();
  m.workingBytes = r.Get<std::uint64_t>();
  // The sides are checked before the product, since a negative one would become a huge unsigned
  // number.
  if (!r.Done() || m.width < 1 || m.width > PixelSurface::kMaxSide || m.height < 1 ||
      m.height > PixelSurface::kMaxSide)
    return false;
  const std::uint64_t one =
      static_cast<std::uint64_t>(m.width) * static_cast<std::uint64_t>(m.height) * 4;
  // One or two copies at 4 bytes a pixel: for 100 by 50, only 20000 or 40000 passes.
  return m.pictureBytes == one || m.pictureBytes == 2 * one;
}

PictureSize AskAgree::Size() const {
  // workingBytes has no upper bound in Parse, so the sum may wrap, which shows as a total below
  // pictureBytes: 20000 plus the largest value gives 19999, and the largest value is reported
  // instead.
  const std::uint64_t total = pictureBytes + workingBytes;
  return {width, height, total < pictureBytes ? std::numeric_limits<std::uint64_t>::max() : total,
          pictureBytes, workingBytes};
}

bool Parse(const Packet& packet, AskPage& m) {
  Reader r(packet, MessageType::AskPage);
  m.pageCount = r.Get<std::int32_t>();
  return r.Done() && m.pageCount >= 1 && m.pageCount <= kMaxPages;
}

bool Parse(const Packet& packet, Result& m) {
  Reader r(packet, MessageType::Result);
  m.error = r.Get<std::int32_t>();
  m.bitsPerPixel = r.Get<std::int32_t>();
  m.width = r.Get<std::int32_t>();
  m.height = r.Get<std::int32_t>();
  m.page = r.Get<std::int32_t>();
  m.dotsPerInch = r.Get<std::int32_t>();
  if (!r.Ok()) return false;
  m.reason = r.Rest();
  if (!r.Done(true) || m.reason.size() > kMaxReason) return false;
  const auto error = static_cast<PictureError>(m.error);
  // Relies on None and Cancelled being the first and last values of PictureError.
  if (m.error < static_cast<std::int32_t>(PictureError::None) ||
      m.error > static_cast<std::int32_t>(PictureError::Cancelled))
    return false;
  // Either no page at all, or a page and a resolution that are both in range.
  const bool pages =
      (m.page == 0 && m.dotsPerInch == 0) ||
      (m.page >= 1 && m.page <= kMaxPages && m.dotsPerInch >= PageChoice::kMinDotsPerInch &&
       m.dotsPerInch <= PageChoice::kMaxDotsPerInch);
  // Success needs at least one descriptor and a valid size; how many files there are and whether
  // they fit the picture is left to MapPixels.
  if (error == PictureError::None)
    return packet.fd >= 0 && pages && m.width >= 1 && m.width <= PixelSurface::kMaxSide &&
           m.height >= 1 && m.height <= PixelSurface::kMaxSide && m.bitsPerPixel >= 1 &&
           m.bitsPerPixel <= 64;
  // A refusal must carry neither pixels nor dimensions.
  return packet.fd < 0 && m.width == 0 && m.height == 0 && m.bitsPerPixel == 0;
}

bool Parse(const Packet& packet, Progress& m) {
  Reader r(packet, MessageType::Progress);
  m.rows = r.Get<std::int32_t>();
  m.of = r.Get<std::int32_t>();
  return r.Done() && m.of >= 1 && m.of <= PixelSurface::kMaxSide && m.rows >= 1 && m.rows <= m.of;
}

bool ProgressFollows(const Progress& last, const Progress& next) {
  if (next.of < 1 || next.rows < 1 || next.rows > next.of) return false;
  // No progress told yet: the first message must also cover a full step, unless it reports the
  // last row.
  if (last.of == 0) return next.rows >= ProgressStep(next.of) || next.rows == next.of;
  // The total must stay the same and the rows must grow by a step, with a shorter one allowed only
  // to reach the end. Were the step 10, then after 30 of 100, 35 is refused and 40 passes; after
  // 95, 100 passes, and a second 100 is refused.
  return next.of == last.of && next.rows > last.rows &&
         (next.rows - last.rows >= ProgressStep(next.of) || next.rows == next.of);
}

bool Parse(const Packet& packet, Elsewhere&) {
  return Reader(packet, MessageType::Elsewhere).Done();
}

}  // namespace plotmeter::decoder
