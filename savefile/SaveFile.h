// Writing a file of the user's whole or not at all. The bytes go into a new file in the target's
// folder, are flushed and synced, and only then take the target's name in one rename, so that at
// every moment the target holds either its old bytes or all of the new ones: a full disk, a
// read-only file system or a crash keeps the old file byte for byte. On Linux the new file has no
// name until it is complete (O_TMPFILE), so a crash before the rename leaves nothing behind;
// elsewhere, and on file systems without it, it is named ".<name>.<process>.<n>.plotmeter-save"
// beside the target, and a later save removes such a name once its process has ended. A target
// that is a symbolic link keeps the link: the file it points to is replaced. Standard library and
// POSIX only.
#pragma once

#include <string>
#include <string_view>

namespace plotmeter {

// Writes `bytes` as the file at `path` (a new one, or in place of the old one, whose permissions
// the new one keeps). Returns false with the reason in `reason` (the system's words, such as "No
// space left on device") when any step fails; the old file is then as it was.
bool SaveFileWhole(const std::string& path, std::string_view bytes, std::string& reason);

}  // namespace plotmeter
