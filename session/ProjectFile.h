// The project file (.plotmeter): a session written as a small versioned JSON document, and the
// reader that takes one back. docs/project-file.md gives the schema. The reader takes outside
// input: it is strict (JSON as RFC 8259 has it, every member of the schema present with its
// type and in its range) and bounded (the file's size, nesting, the number of points), and it
// refuses a file of a newer version by name rather than guessing at it. Numbers are written in
// the shortest text that reads back to the same double (FormatRoundTrip, as the CSV is), so that
// a project read back holds the same values to the bit. Standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Session.h"

namespace plotmeter {

inline constexpr const char* kProjectFormat = "plotmeter-project";
inline constexpr int kProjectVersion = 1;
inline constexpr const char* kProjectExtension = ".plotmeter";

// What the reader takes at most.
inline constexpr std::size_t kMaxProjectBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxProjectPoints = 1'000'000;
inline constexpr int kMaxPictureSide = 1 << 20;
inline constexpr std::size_t kMaxProjectRotations = 1000;
inline constexpr std::size_t kMaxProjectSets = 1000;
inline constexpr std::size_t kMaxSetNameBytes = 1000;

// The project text of `state`, saved as the file `projectPath` (absolute): a picture file that
// lies in the project's folder or below it is named relative to that folder, any other by its
// absolute path. A pasted picture is held in the text itself, its PNG bytes in base64.
std::string ProjectText(const SessionState& state, const std::string& projectPath);

enum class ProjectRead {
  Ok,
  Damaged,  // not a project file, or one whose content breaks the schema
  Newer,    // a project of a later version than this program reads
};

// Reads `text`, the file at `projectPath` (absolute), into `state`: a relative picture path is
// resolved against the project's folder. On a refusal `state` is left as it was and `reason`
// says what is wrong (for the damaged case).
ProjectRead ReadProjectText(std::string_view text, const std::string& projectPath,
                            SessionState& state, std::string& reason);

// The path of `picture` as the project at `projectPath` stores it, and back.
std::string StoredPicturePath(const std::string& picture, const std::string& projectPath);
std::string ResolvePicturePath(const std::string& stored, const std::string& projectPath);

// RFC 4648 base64 with padding, no line breaks; the decoder refuses anything else.
std::string Base64Encode(std::string_view bytes);
bool Base64Decode(std::string_view text, std::string& bytes);

}  // namespace plotmeter
