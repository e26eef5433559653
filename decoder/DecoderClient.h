// The program's side of the decoder process: starts plotmeter-decoder for one load, hands it
// the file as an open descriptor, answers its questions with the program's ILoadQuestions and
// takes the pixels from the memfd it fills. The decoder is treated as hostile: a malformed or
// oversized message, an early end, a crash, a signal or a limit reached is a refusal of the file
// (Damaged, or TooLarge for the time limit), and nothing of it reaches the document. Standard
// library and POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "DecoderWait.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Waits in poll(), with no way to cancel: for tools and tests.
IDecoderWait& BlockingDecoderWait();

// The decoder executable: plotmeter-decoder beside the running program, or else the one this
// build made.
std::string DecoderExecutable();
// plotmeter-decoder-basic, found as plotmeter-decoder is: the readers of bitmaps, PNG, JPEG,
// GIF, TIFF and WebP only, without the libraries of the others, so that it starts sooner. A
// file of another kind it leaves to plotmeter-decoder (and refuses as NotAPicture when it is
// the executable a load is given).
std::string BasicDecoderExecutable();

// Starts the program's decoders ahead of the first loads (each load replaces the one it took
// once it has its answer), so that a load does not wait for one to start.
void StartDecoderAhead();

// The picture in the file at path, read by `executable` (a decoder speaking DecoderProtocol.h;
// for DecoderExecutable(), first by BasicDecoderExecutable()), or a refusal: Missing when the file
// cannot be opened or is no regular file, Cancelled when `wait` or a question cancels, otherwise
// what the decoder's reader decided or why the decoder gave no answer.
DecodedPicture LoadFileInDecoder(const std::string& path, ILoadQuestions& questions,
                                 IDecoderWait& wait,
                                 const std::string& executable = DecoderExecutable());

// The PNG in size bytes at data (a pasted picture), decoded as LoadFileInDecoder reads a file;
// NotAPicture when the bytes are no PNG.
DecodedPicture DecodePngInDecoder(const std::uint8_t* data, std::size_t size,
                                  ILoadQuestions& questions, IDecoderWait& wait,
                                  const std::string& executable = DecoderExecutable());

// The address space and processor time a decoder is given: enough for the program's libraries,
// the file's bytes and three times the pixels of a picture of `pictureBytes` (the reader's
// buffers, the pixels and their copy in the memfd); the time grows with the pixels.
struct DecoderLimits {
  std::uint64_t addressSpace = 0;  // bytes; 0: none
  std::uint64_t cpuSeconds = 0;    // 0: none
};
DecoderLimits DecoderLimitsFor(std::uint64_t fileBytes, std::uint64_t pictureBytes);

}  // namespace plotmeter
