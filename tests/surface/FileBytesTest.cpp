// Reading a file whole: its bytes exactly, and a refusal when it is not there, is empty, or
// changes while it is read.
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FakeMemory.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Two and a half chunks of bytes that differ from chunk to chunk.
Bytes Content() {
  Bytes bytes(kFileChunkBytes * 5 / 2);
  // i * 7 alone would repeat every 256 bytes, so i / 4096 shifts each 4096-byte block by one more:
  // byte 0 is 0, while byte 4096 is the low 8 bits of 28672 + 1, which is 1. A block put in the
  // wrong place then shows in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  return bytes;
}

TEST(ReadFileBytes, ReadsEveryByteOfAFile) {
  const testing::TempFolder folder;
  const Bytes content = Content();
  testing::WriteBytes(folder / "f", content);
  const FileBytes file = ReadFileBytes((folder / "f").string());
  // Stops here on a refusal, since the comparison below reads through data.
  ASSERT_TRUE(file.data) << file.reason;
  EXPECT_EQ(file.error, PictureError::None);
  EXPECT_EQ(Bytes(file.data.get(), file.data.get() + file.size), content);
}

// The bitmap reader fetches headers and rows by offset; a read that the file ends inside is the
// file having shrunk.
TEST(FileReader, ReadsAtOffsetsAndRefusesAReadPastTheEnd) {
  const testing::TempFolder folder;
  testing::WriteBytes(folder / "f", {1, 2, 3, 4, 5});
  FileReader file((folder / "f").string());
  ASSERT_EQ(file.error(), PictureError::None) << file.reason();
  EXPECT_EQ(file.size(), 5u);
  std::uint8_t got[3] = {};
  // Ends exactly at the file's end, 2 + 3 = 5, which still counts as inside; the read at 0 after
  // it shows that offsets may go backwards.
  ASSERT_TRUE(file.ReadAt(2, got, 3));
  EXPECT_EQ(Bytes(got, got + 3), (Bytes{3, 4, 5}));
  ASSERT_TRUE(file.ReadAt(0, got, 2));
  EXPECT_EQ(Bytes(got, got + 2), (Bytes{1, 2}));
  EXPECT_TRUE(file.Unchanged());
  // One byte is left at offset 4 and two are asked for, so the read fails as a whole and leaves
  // its kind in error().
  EXPECT_FALSE(file.ReadAt(4, got, 2));
  EXPECT_EQ(file.error(), PictureError::Truncated) << file.reason();
}

TEST(ReadFileBytes, RefusesWhatIsNoFileAndAnEmptyFile) {
  const testing::TempFolder folder;
  fs::create_directory(folder / "folder");
  testing::WriteBytes(folder / "empty", {});
  // A folder is told like an absent name, while an empty file exists and so counts as cut short.
  const struct {
    const char* name;
    PictureError error;
  } cases[] = {{"absent", PictureError::Missing},
               {"folder", PictureError::Missing},
               {"empty", PictureError::Truncated}};
  for (const auto& c : cases) {
    const FileBytes file = ReadFileBytes((folder / c.name).string());
    EXPECT_FALSE(file.data) << c.name;
    EXPECT_EQ(file.error, c.error) << c.name << ": " << file.reason;
  }
}

TEST(ReadFileBytes, RefusesAFileThatChangesWhileItIsRead) {
  // Only the shrunk file lacks bytes the reader still needs. The other two can be read to their
  // old end, so they are refused only if the reader also compares the file's state with the one it
  // started from.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"shrinks", [](const fs::path& p) { fs::resize_file(p, kFileChunkBytes + 10); }},
      {"grows", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "more"; }},
      {"is rewritten at the same size",
       [](const fs::path& p) {
         // in | out opens without emptying the file, so the three bytes are replaced and the size
         // stays.
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary).write("new", 3);
         // Moves the time by a full second, because a write this soon after the file was made may
         // leave the same time stamp where the file system's clock is coarse.
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(1));
       }},
  };
  for (const auto& c : cases) {
    const testing::TempFolder folder;
    const fs::path path = folder / "f";
    testing::WriteBytes(path, Content());
    // The hook runs after every successful read; the flag keeps the change to the first one, or
    // "grows" would append again each time.
    bool changed = false;
    test::ReadHook hook;
    hook.Set([&] {
      if (!changed) c.change(path);
      changed = true;
    });
    const FileBytes file = ReadFileBytes(path.string(), &hook);
    EXPECT_FALSE(file.data) << c.name;
    EXPECT_EQ(file.error, PictureError::Truncated) << c.name << ": " << file.reason;
  }
}

}  // namespace
}  // namespace plotmeter
