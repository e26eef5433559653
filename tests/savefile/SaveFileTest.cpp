// Saves against the faults users meet: new files and old ones replaced with their permissions
// and links kept, refusals that name the reason, a full and a nearly full file system and a
// read-only one (a small tmpfs in a mount namespace of the test's own), and a save killed at each
// of its steps. After every refusal the old file is byte for byte as it was and the folder holds
// nothing new.
#include "SaveFile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace plotmeter {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class SaveFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/savefile.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, ignored);
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

TEST_F(SaveFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissionsAndLinks) {
  std::string reason;
  const fs::path fresh = dir / "points.csv";
  ASSERT_TRUE(SaveFileWhole(fresh.string(), "x,y\r\n", reason)) << reason;
  EXPECT_EQ(Read(fresh), "x,y\r\n");

  Write(fresh, std::string(10000, 'o'));
  ::chmod(fresh.c_str(), 0640);
  ASSERT_TRUE(SaveFileWhole(fresh.string(), "new", reason)) << reason;
  EXPECT_EQ(Read(fresh), "new");
  struct stat st;
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A link, relative and from another folder, stays a link; the file it names takes the bytes.
  fs::create_directory(dir / "sub");
  fs::create_symlink("../points.csv", dir / "sub" / "link.csv");
  ASSERT_TRUE(SaveFileWhole((dir / "sub" / "link.csv").string(), "through the link", reason))
      << reason;
  EXPECT_TRUE(fs::is_symlink(dir / "sub" / "link.csv"));
  EXPECT_EQ(Read(fresh), "through the link");
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"points.csv", "sub"}));
  EXPECT_EQ(Entries(dir / "sub"), (std::set<std::string>{"link.csv"}));

  ASSERT_TRUE(SaveFileWhole(fresh.string(), "", reason)) << reason;  // no rows at all
  EXPECT_EQ(Read(fresh), "");
}

TEST_F(SaveFileTest, RefusalsNameTheReasonAndLeaveEverythingAsItWas) {
  Write(dir / "old.csv", "old bytes");
  fs::create_directory(dir / "folder.csv");
  Write(dir / "folder.csv" / "inside", "kept");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string reason;
  } cases[] = {
      {dir / "no such folder" / "points.csv", std::strerror(ENOENT)},
      {dir / "folder.csv", std::strerror(EISDIR)},
      {dir / "loop-a", std::strerror(ELOOP)},
      {dir / "pipe.csv", "It is not a regular file."},
      {dir / "old.csv" / "under a file", std::strerror(ENOTDIR)},
  };
  const std::set<std::string> before = Entries(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string reason;
    EXPECT_FALSE(SaveFileWhole(c.path.string(), "new bytes", reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(Entries(dir), before);
  }
  EXPECT_EQ(Read(dir / "old.csv"), "old bytes");
  EXPECT_EQ(Read(dir / "folder.csv" / "inside"), "kept");

  if (::geteuid() != 0) {  // root writes into any folder
    ::chmod(dir.c_str(), 0500);
    std::string reason;
    EXPECT_FALSE(SaveFileWhole((dir / "old.csv").string(), "new bytes", reason));
    EXPECT_EQ(reason, std::strerror(EACCES));
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(Read(dir / "old.csv"), "old bytes");
  }
}

// Runs `check` in a child process with a mount namespace of its own, on a tmpfs of `kib` KiB
// mounted at `at`; what it returns (empty when all held) comes back here. Skips where the system
// gives no namespace.
std::string InSmallFileSystem(const fs::path& at, int kib,
                              const std::function<std::string()>& check, bool& skipped) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    auto report = [&](const std::string& text, int status) {
      if (!text.empty()) (void)!::write(pipe[1], text.data(), text.size());
      ::_exit(status);
    };
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
      // Without the right to, a user namespace of its own gives it.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) report("", 77);
      Write("/proc/self/setgroups", "deny");
      Write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
      Write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) report("", 77);
    const std::string size = "size=" + std::to_string(kib) + "k";
    if (::mount("none", at.c_str(), "tmpfs", 0, size.c_str()) != 0)
      report(std::string("tmpfs: ") + std::strerror(errno), 1);
    const std::string failure = check();
    report(failure, failure.empty() ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
  if (!WIFEXITED(status)) return "the child ended by a signal";
  if (WEXITSTATUS(status) != 0 && out.empty()) return "the child failed";
  return out;
}

TEST_F(SaveFileTest, AFullOrReadOnlyFileSystemKeepsTheOldFileByteForByte) {
  const fs::path mnt = dir / "mnt";
  fs::create_directory(mnt);
  const std::string old(3000, 'o');
  struct Case {
    const char* name;
    std::size_t leaveFree;  // bytes left free before the save (SIZE_MAX: the mount made read-only)
    std::size_t newBytes;
    int error;
  } cases[] = {
      {"full", 0, 5000, ENOSPC},
      {"nearly full", 2048, 40000, ENOSPC},
      {"a few bytes short", 8192, 8192 + 4096, ENOSPC},
      {"read-only", SIZE_MAX, 100, EROFS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool skipped = false;
    const std::string failure = InSmallFileSystem(
        mnt, 256,
        [&]() -> std::string {
          const fs::path target = mnt / "points.csv";
          Write(target, old);
          if (c.leaveFree == SIZE_MAX) {
            if (::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
              return std::string("remount: ") + std::strerror(errno);
          } else {
            // Fill the rest, then give back what is to be left free.
            {
              std::ofstream fill(mnt / "filler", std::ios::binary);
              const std::string block(4096, 'f');
              while (fill.write(block.data(), block.size())) {
              }
            }
            std::error_code ignored;
            const auto full = fs::file_size(mnt / "filler", ignored);
            fs::resize_file(mnt / "filler", full > c.leaveFree ? full - c.leaveFree : 0, ignored);
          }
          const std::set<std::string> before = Entries(mnt);
          std::string reason;
          if (SaveFileWhole(target.string(), std::string(c.newBytes, 'n'), reason)) return "saved";
          std::string failures;
          if (reason != std::strerror(c.error)) failures += "reason \"" + reason + "\"; ";
          if (Read(target) != old) failures += "the old file changed; ";
          if (Entries(mnt) != before) failures += "the folder changed; ";
          return failures;
        },
        skipped);
    if (skipped) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(failure, "");
  }
}

TEST_F(SaveFileTest, ASaveKilledAtAnyStepKeepsTheOldFileAndTheNextSaveLeavesNothingBehind) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "strace is missing";
    GTEST_SKIP() << "no strace";
  }
  const fs::path target = dir / "points.csv";
  // Each step's system call where strace kills the saving process (the child makes none of them
  // before its save), and what the file then holds: the old bytes until the rename, the new ones
  // after it (the folder's sync is the second fsync).
  struct Step {
    const char* calls;
    int nth;
    const char* holds;
  } steps[] = {{"write", 1, "old bytes"},
               {"fsync", 1, "old bytes"},
               {"linkat", 1, "old bytes"},
               {"renameat,renameat2", 1, "old bytes"},
               {"fsync", 2, "new bytes"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.calls << " " << step.nth);
    Write(target, "old bytes");
    const std::string command = std::string("strace -qq -f -o /dev/null -e inject=") + step.calls +
                                ":signal=SIGKILL:when=" + std::to_string(step.nth) + " " +
                                PLOTMETER_SAVE_FILE_CHILD + " '" + target.string() +
                                "' 'new bytes'";
    const int status = std::system(command.c_str());
    ASSERT_NE(status, 0) << "not killed";
    EXPECT_EQ(Read(target), step.holds);
    // The next save, by another process, replaces it and leaves no temporary of the killed one.
    std::string reason;
    ASSERT_TRUE(SaveFileWhole(target.string(), "newer bytes", reason)) << reason;
    EXPECT_EQ(Read(target), "newer bytes");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"points.csv"}));
  }
}

}  // namespace
}  // namespace plotmeter
