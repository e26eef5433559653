/*
 * Forwards picture loads to one of two back ends chosen at compile time: a decoder process on
 * Linux unless PLOTMETER_LOADS_IN_PROCESS is defined, the in-process readers otherwise. Both
 * branches define the same four functions, so callers build unchanged and LoadsInDecoder tells
 * them which one they got.
 */
#include "PictureLoading.h"

#if defined(__linux__) && !defined(PLOTMETER_LOADS_IN_PROCESS)
#include "DecoderClient.h"
#else
#include "PictureFile.h"
#include "PngReader.h"
#endif

namespace plotmeter {

#if defined(__linux__) && !defined(PLOTMETER_LOADS_IN_PROCESS)

bool LoadsInDecoder() { return true; }

void PrepareLoads() { StartDecoderAhead(); }

DecodedPicture LoadProgramPicture(const std::string& path, ILoadQuestions& questions,
                                  IDecoderWait& wait) {
  return LoadFileInDecoder(path, questions, wait);
}

DecodedPicture DecodeProgramPng(const std::uint8_t* data, std::size_t size,
                                ILoadQuestions& questions, IDecoderWait& wait) {
  return DecodePngInDecoder(data, size, questions, wait);
}

#else

bool LoadsInDecoder() { return false; }

void PrepareLoads() {}

// The wait goes unused: the reader is called directly, with no decoder process to wait for.
DecodedPicture LoadProgramPicture(const std::string& path, ILoadQuestions& questions,
                                  IDecoderWait&) {
  return LoadPictureFile(path, questions);
}

DecodedPicture DecodeProgramPng(const std::uint8_t* data, std::size_t size,
                                ILoadQuestions& questions, IDecoderWait&) {
  return DecodePng(data, size, questions);
}

#endif

}  // namespace plotmeter
