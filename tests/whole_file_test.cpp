// Files written whole: the target changes only to the complete new file, and a write that fails
// leaves the old file as it was and no temporary file beside it.
#include "tamrel_host/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include "support/plugin_fixture.h"
#include "support/scratch_file.h"

namespace {

namespace fs = std::filesystem;
using tamrel_host::WholeFileWriter;
using tamrel_host::write_whole_file;

// The names in `folder`, sorted: a temporary file left behind shows here.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator's order is unspecified, so the names are sorted before they are compared with a
  // list.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of the running test's own, empty.
std::string fresh_folder(const std::string& name) {
  const std::string folder = scratch_path(name);
  // Removes what an earlier run may have left; a folder that does not exist is no error here.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes, which would hide blocks that are swapped or written
  // twice. The second term shifts the pattern every 251 bytes: byte 251 is (1757 + 1) & 0xFF = 222
  // instead of 221, and 65536 bytes further on the shift has grown by at least 261.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(WholeFileTest, WritesTheBytesAsGivenInAnyPieces) {
  const std::string folder = fresh_folder("pieces");
  const std::string target = folder + "/out.bin";
  const struct {
    const char* name;
    size_t size;
    size_t piece;  // the size of each write
  } cases[] = {
      {"nothing", 0, 1},
      {"a few bytes", 5, 5},
      {"byte by byte", 70000, 1},
      {"pieces across the buffer's end", 300000, 4093},
      {"one block larger than the buffer", 300000, 300000},
      {"a piece that fills the buffer exactly", 65536 * 2, 65536},
  };
  for (const auto& c : cases) {
    const std::string bytes = pattern(c.size);
    WholeFileWriter out;
    std::string error;
    // All cases share one target, so from the second on the commit replaces the file of the case
    // before.
    ASSERT_TRUE(out.open(target, &error)) << c.name << ": " << error;
    // The last piece is cut to what is left: 300000 bytes in pieces of 4093 end with one of 1211.
    for (size_t at = 0; at < bytes.size(); at += c.piece)
      EXPECT_TRUE(out.write(bytes.data() + at, std::min(c.piece, bytes.size() - at))) << c.name;
    EXPECT_TRUE(out.commit(&error)) << c.name << ": " << error;
    EXPECT_EQ(file_text(target), bytes) << c.name;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.bin"}) << c.name;
  }
}

TEST(WholeFileTest, TheTargetChangesOnlyAtTheCommit) {
  const std::string folder = fresh_folder("commit");
  const std::string target = folder + "/scene.txt";
  ASSERT_TRUE(write_file(target, "old"));
  {
    WholeFileWriter out;
    std::string error;
    ASSERT_TRUE(out.open(target, &error)) << error;
    out.write(pattern(200000));
    EXPECT_EQ(file_text(target), "old");
    // The old file and the temporary one. It has to lie in the target's own folder, as the next
    // check says, because a rename can put it in place in one step only within one file system.
    EXPECT_EQ(names_in(folder).size(), 2u);
    EXPECT_EQ(fs::path(out.temporary_path()).parent_path(), fs::path(folder));
  }  // dropped without a commit
  EXPECT_EQ(file_text(target), "old");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"scene.txt"});

  std::string error;
  ASSERT_TRUE(write_whole_file(target, "new", &error)) << error;
  EXPECT_EQ(file_text(target), "new");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"scene.txt"});
}

TEST(WholeFileTest, WhatIsNoFileIsRefusedAndLeftAlone) {
  const std::string folder = fresh_folder("refused");
#if defined(_WIN32)
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  // Each path is refused with its own message, given exactly.
  const struct {
    const char* name;
    std::string path;
    const char* error;
  } cases[] = {
      {"a folder", folder, "it is a folder"},
      {"a device", device, "it is a device or a pipe, not a file"},
      {"in a folder that is not there", folder + "/none/out.bin", "it cannot be written"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(write_whole_file(c.path, "bytes", &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // Neither a temporary file nor the missing folder "none" was made on the way to the refusal.
  EXPECT_TRUE(names_in(folder).empty());
}

#if !defined(_WIN32)
TEST(WholeFileTest, AReplacedFileKeepsItsPermissionsAndItsLink) {
  const std::string folder = fresh_folder("kept");
  const std::string target = folder + "/table.wt";
  const std::string link = folder + "/link.wt";
  ASSERT_TRUE(write_file(target, "old"));
  // 0640 differs from the 0644 that a new file gets under the common umask of 022, so keeping it
  // is not mere chance there.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // The link is relative, resolved from its own folder. The write below goes through it: a rename
  // onto the link's own name would put a plain file in its place and leave table.wt old.
  fs::create_symlink("table.wt", link);
  std::string error;
  ASSERT_TRUE(write_whole_file(link, "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(file_text(target), "new");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask drops the file type, which st_mode holds beside the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A file system of 64 KiB, mounted for the test where the process may mount one.
class FullDiskTest : public PluginTest {
 protected:
  void SetUp() override {
    disk_ = fresh_folder("disk");
    // The skip returns from SetUp before the plug-in's set-up has run. TearDown is called all the
    // same, and `mounted_` tells it that there is nothing to undo.
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    mounted_ = true;
    PluginTest::SetUp();
  }
  void TearDown() override {
    if (!mounted_) return;
    // The fixture goes first, while its disk is still there. MNT_DETACH takes the mount out of the
    // tree even if something on it is still open.
    PluginTest::TearDown();
    umount2(disk_.c_str(), MNT_DETACH);
  }

  std::string disk_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string target = disk_ + "/out.bin";
  const std::string old = pattern(20000);
  ASSERT_TRUE(write_file(target, old));
  std::string error;
  // The old file takes 20000 of the 65536 bytes, and the new one would not fit even on an empty
  // disk, so the write fails whatever is stored beside it.
  EXPECT_FALSE(write_whole_file(target, pattern(100000), &error));
  EXPECT_EQ(error, "the disk is full");
  EXPECT_EQ(file_text(target), old);
  EXPECT_EQ(names_in(disk_), std::vector<std::string>{"out.bin"});
}

TEST_F(FullDiskTest, AFailedSceneSaveLeavesTheOldScene) {
  const std::string target = disk_ + "/saved.scene";
  ASSERT_NE(add_grid_with_created_map("Small", 2, 2), nullptr);
  std::string error;
  ASSERT_TRUE(host.save_scene(target, &error)) << error;
  const std::string old = file_text(target);

  // The small scene fits on the disk, but with the 100 by 100 grid added the scene's text no
  // longer does, so the second save fails after the first one worked.
  ASSERT_NE(host.add_grid_object("Large", 100, 100, 1.0), nullptr);
  EXPECT_FALSE(host.save_scene(target, &error));
  EXPECT_EQ(error, "cannot write scene file " + target + ": the disk is full");
  EXPECT_EQ(file_text(target), old);
  EXPECT_EQ(names_in(disk_), std::vector<std::string>{"saved.scene"});
}
// Where no file system can be mounted the process's limit on a file's size fails the write the
// same way, part of the file written.
class FileSizeLimitTest : public PluginTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails rather than ends the process
    PluginTest::SetUp();
  }
  void TearDown() override {
    // Lifted before the fixture's own teardown, so that nothing it writes meets the limit, even
    // when a test ended early.
    unlimit();
    std::signal(SIGXFSZ, handler_);
    PluginTest::TearDown();
  }
  void limit(rlim_t bytes) {
    rlimit limited = saved_;
    // Only the soft limit is lowered. A process without privileges may raise that again up to the
    // hard limit, which is what unlimit() relies on.
    limited.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  void unlimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
};

TEST_F(FileSizeLimitTest, AFailedSceneSaveLeavesTheOldScene) {
  const std::string folder = fresh_folder("limited");
  const std::string target = folder + "/saved.scene";
  ASSERT_NE(add_grid_with_created_map("Small", 2, 2), nullptr);
  std::string error;
  ASSERT_TRUE(host.save_scene(target, &error)) << error;
  const std::string old = file_text(target);

  ASSERT_NE(host.add_grid_object("Large", 100, 100, 1.0), nullptr);
  limit(64 << 10);
  // The result is kept and the limit lifted before any check, because the limit holds for the
  // whole process and a failing check may itself write to a report file.
  const bool saved = host.save_scene(target, &error);
  unlimit();
  EXPECT_FALSE(saved);
  // A write beyond the limit is reported by the system as a file too large, not as a full disk, so
  // the message is the general one.
  EXPECT_EQ(error, "cannot write scene file " + target + ": it cannot be written");
  EXPECT_EQ(file_text(target), old);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"saved.scene"});
}
#endif

}  // namespace
