// The messages between the program and its decoder process, over a SOCK_SEQPACKET socket: each
// message is one packet of a 4-byte type and a payload whose length the type fixes (a refusal's
// reason has a bounded length), with at most one descriptor beside it (the picture's pixels).
// The program reads the decoder's messages as hostile: a packet of another length, a type it does
// not expect, a descriptor where none belongs or a value out of range is a refusal of the file.
// Standard library and POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter::decoder {

// The decoder's socket to the program.
constexpr int kSocketFd = 3;
// The name the decoder's readers open the file under; no such path exists, the decoder answers
// it with the descriptor that came with Start (DecoderChild.cpp).
constexpr const char* kFilePath = "/plotmeter-decoder/picture";

// No packet is longer; a longer one is refused.
constexpr std::size_t kMaxPacket = 512;
// The longest reason a refusal carries.
constexpr std::size_t kMaxReason = 200;
// The most memory files a picture's pixels come in: its bytes one part after another, each part
// a whole number of pages but the last. Faults in one memory file take its page cache's lock, for
// which a picture's threads queued when it was one file.
constexpr int kMaxPixelFiles = 32;
// The decoder's malloc arenas at the most (glibc reserves 64 MiB of address space for each, and
// by default makes up to eight per CPU as threads contend), so that its address space does not
// grow with the machine's CPUs.
constexpr int kDecoderArenas = 4;

// The most pages a document may say it has in a question.
constexpr int kMaxPages = 1 << 20;

enum class MessageType : std::uint32_t {
  // program -> decoder
  Start = 1,        // Start, with the file to read
  AgreeAnswer = 2,  // AgreeAnswer
  PageAnswer = 3,   // PageAnswer
  // decoder -> program
  AskAgree = 11,   // AskAgree
  AskPage = 12,    // AskPage
  Result = 13,     // Result, with the pixels' memfd when it is a picture
  Elsewhere = 14,  // Elsewhere: the file is of no kind this decoder reads
  Progress = 15,   // Progress
};

struct Start {
  std::uint64_t largePictureBytes = 0;
  std::uint32_t pngOnly = 0;  // 1: the bytes must be a PNG (a pasted picture)
  std::uint32_t copies = 1;   // ILoadQuestions::PictureCopies of the program's load: 1 or 2
};
struct AgreeAnswer {
  std::uint32_t yes = 0;
};
struct PageAnswer {
  std::uint32_t chosen = 0;  // 0: cancelled
  std::int32_t page = 0;
  std::int32_t dotsPerInch = 0;
};
// PictureSize's figures: the pixels kept (one or two copies of width x height x 4 bytes) and the
// working memory beside them; their sum, saturated, is what the load takes.
struct AskAgree {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint64_t pictureBytes = 0;
  std::uint64_t workingBytes = 0;
  PictureSize Size() const;
};
struct AskPage {
  std::int32_t pageCount = 0;
};
struct Result {
  std::int32_t error = 0;  // PictureError
  std::int32_t bitsPerPixel = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t page = 0;
  std::int32_t dotsPerInch = 0;
  std::string reason;  // at most kMaxReason bytes
};

// How far the decoding has come: `rows` of the picture's `of` rows are decoded. The decoder
// sends one only where the rows have risen by ProgressStep(of) or more since the one before, or
// to `of`, with the same `of` (ProgressFollows): a load has at most kProgressSteps + 1.
struct Progress {
  std::int32_t rows = 0;
  std::int32_t of = 0;
};
constexpr std::int32_t kProgressSteps = 32;
// A 32nd of the rows, rounded up: 1 or more.
constexpr std::int32_t ProgressStep(std::int32_t of) {
  return of > 0 ? (of - 1) / kProgressSteps + 1 : 1;
}
// Whether `next` may follow `last` (none yet when last.of is 0).
bool ProgressFollows(const Progress& last, const Progress& next);

// From a decoder built with some of the readers (plotmeter-decoder-basic): the file's first
// bytes match none of them, another decoder is to read it. No payload.
struct Elsewhere {};

// A packet as received: its type, payload and the descriptors that came with it (the receiver
// owns them): `fd` is the first, -1 if none.
struct Packet {
  MessageType type{};
  std::uint8_t payload[kMaxPacket] = {};
  std::size_t size = 0;
  int fd = -1;
  int fds[kMaxPixelFiles] = {};
  int fdCount = 0;
};

// Sends one message (and `fd` when not -1, or the `count` descriptors at `fds`); false when the
// socket refuses it.
bool Send(int socket, const Start& m, int fd);
bool Send(int socket, const AgreeAnswer& m);
bool Send(int socket, const PageAnswer& m);
bool Send(int socket, const AskAgree& m);
bool Send(int socket, const AskPage& m);
bool Send(int socket, const Result& m, int fd);
bool Send(int socket, const Result& m, const int* fds, int count);
bool Send(int socket, const Elsewhere& m);
bool Send(int socket, const Progress& m);

enum class ReceiveStatus { Ok, Closed, Malformed };
// Receives one packet: Closed at the end of the stream or on an error of the socket, Malformed
// when it is longer than kMaxPacket, shorter than its type, or brings more than kMaxPixelFiles
// descriptors (every descriptor that came is closed then).
ReceiveStatus Receive(int socket, Packet& packet);

// The payload of `packet` as the message its type names: false when the type differs, the
// length is not the message's or a value is out of its range, or descriptors came where none
// belong (Start brings one, a picture's Result one or more). A Result that is a picture has
// sides in 1..PixelSurface::kMaxSide and a known error kind; a refusal has no sides. A Progress
// has 1 <= rows <= of <= PixelSurface::kMaxSide.
bool Parse(const Packet& packet, Start& m);
bool Parse(const Packet& packet, AgreeAnswer& m);
bool Parse(const Packet& packet, PageAnswer& m);
bool Parse(const Packet& packet, AskAgree& m);
bool Parse(const Packet& packet, AskPage& m);
bool Parse(const Packet& packet, Result& m);
bool Parse(const Packet& packet, Elsewhere& m);
bool Parse(const Packet& packet, Progress& m);

}  // namespace plotmeter::decoder
