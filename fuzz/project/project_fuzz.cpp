// The project reader on arbitrary bytes. A project that reads is within the reader's bounds, each
// row in one of its data sets; it is written again, and that text must read back to a project
// that writes the same text; a refusal leaves the state as it was.
// The same bytes taken as JSON: a value that reads writes a text that reads back to the same
// value, and is then valid UTF-8 throughout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Json.h"
#include "ProjectFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plotmeter;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string project = "/fuzz/p.plotmeter";

  SessionState state;
  state.axes.xMin = 42;
  std::string reason;
  const ProjectRead read = ReadProjectText(text, project, state, reason);
  if (read == ProjectRead::Ok) {
    Check(reason.empty());
    // Within the reader's bounds, every row in a set that is there.
    Check(state.sets.size() <= kMaxProjectSets && state.points.size() <= kMaxProjectPoints);
    for (const PointRow& row : state.points)
      Check(row.set < std::max<std::size_t>(state.sets.size(), 1));
    const std::string written = ProjectText(state, project);
    SessionState again;
    Check(ReadProjectText(written, project, again, reason) == ProjectRead::Ok);
    Check(ProjectText(again, project) == written);
  } else {
    Check(!reason.empty() && state.axes.xMin == 42 && state.points.empty());
  }

  JsonValue value;
  std::string error;
  JsonLimits limits;
  limits.maxElements = 100000;
  if (ReadJson(text, value, error, limits)) {
    const std::string compact = WriteJson(value);
    Check(IsUtf8(compact));
    JsonValue back;
    Check(ReadJson(compact, back, error, limits));
    Check(WriteJson(back) == compact);
    std::string pretty;
    WriteJsonPretty(value, pretty);
    Check(ReadJson(pretty, back, error, limits) && WriteJson(back) == compact);
  } else {
    Check(!error.empty());
  }
  return 0;
}
