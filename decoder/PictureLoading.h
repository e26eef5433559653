// How the program reads pictures: on Linux in plotmeter-decoder (DecoderClient.h), elsewhere
// with the in-process readers (and in the executables that link the in-process variant, see
// decoder/CMakeLists.txt). The one place that chooses. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodedPicture.h"
#include "DecoderWait.h"
#include "LoadQuestions.h"

namespace plotmeter {

// Whether loads run in a decoder process.
bool LoadsInDecoder();

// Gets the first load ready where loads run in a decoder process: starts one ahead.
void PrepareLoads();

// The picture in the file at path (as LoadPictureFile reads it); `wait` is used while a decoder
// process works.
DecodedPicture LoadProgramPicture(const std::string& path, ILoadQuestions& questions,
                                  IDecoderWait& wait);

// The PNG in size bytes at data (as DecodePng reads it).
DecodedPicture DecodeProgramPng(const std::uint8_t* data, std::size_t size,
                                ILoadQuestions& questions, IDecoderWait& wait);

}  // namespace plotmeter
