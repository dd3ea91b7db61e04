// The validator's default work folder is made new for each run: a name another run left behind
// (a failed run keeps its folder, and the process number in the name comes round again) is
// passed over, and what is in it stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "new_folder.h"
#include "support/scratch_path.h"
#include "validate_setup.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The system's temporary folder pointed at `folder` while it lives.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const fs::path& folder) {
#ifdef _WIN32
    _putenv_s("TMP", folder.string().c_str());
    _putenv_s("TEMP", folder.string().c_str());
#else
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    setenv("TMPDIR", folder.string().c_str(), 1);
#endif
  }
  ~TemporaryFolder() {
#ifdef _WIN32
    _putenv_s("TMP", old_tmp_.c_str());
    _putenv_s("TEMP", old_temp_.c_str());
#else
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
#endif
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

 private:
#ifdef _WIN32
  std::string old_tmp_ = std::getenv("TMP") != nullptr ? std::getenv("TMP") : "";
  std::string old_temp_ = std::getenv("TEMP") != nullptr ? std::getenv("TEMP") : "";
#else
  std::optional<std::string> old_;
#endif
};

std::string own_stem() {
#ifdef _WIN32
  return "tamrel-validate-" + std::to_string(GetCurrentProcessId());
#else
  return "tamrel-validate-" + std::to_string(static_cast<unsigned long>(getpid()));
#endif
}

struct TakenCase {
  const char* what;
  std::vector<std::string> folders;  // names of earlier runs' folders (with a kept case file each)
  std::vector<std::string> files;    // names taken by plain files
  std::string expected;              // the name the new run takes
};

TEST(NewWorkFolder, DefaultFolderNeverTakesOverOneThatIsThere) {
  const std::string stem = own_stem();
  const std::vector<TakenCase> cases = {
      {"nothing there", {}, {}, stem},
      {"a failed run's folder", {stem}, {}, stem + "-2"},
      {"two failed runs' folders", {stem, stem + "-2"}, {}, stem + "-3"},
      {"a file of the name", {}, {stem}, stem + "-2"},
      {"a gap after the name", {stem, stem + "-3"}, {}, stem + "-2"},
  };
  for (const TakenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = scratch_path("new-work-folder");
    fs::remove_all(base);
    fs::create_directories(base);
    for (const std::string& name : c.folders) {
      fs::create_directories(base / name / "lifecycle-1");
      write(base / name / "lifecycle-1" / "output.txt", "kept from " + name);
    }
    for (const std::string& name : c.files) write(base / name, "a file " + name);

    std::string out_dir;
    bool own = false;
    {
      const TemporaryFolder temporary(base);
      EXPECT_EQ(tamrel_validate::set_up_work_folder("test", &out_dir, &own), std::nullopt);
    }
    EXPECT_TRUE(own);
    EXPECT_TRUE(fs::equivalent(out_dir, base / c.expected)) << out_dir;
    EXPECT_TRUE(fs::is_directory(fs::path(out_dir) / ".work"));
    for (const std::string& name : c.folders) {
      EXPECT_EQ(read_all(base / name / "lifecycle-1" / "output.txt"), "kept from " + name);
      EXPECT_FALSE(fs::exists(base / name / ".work")) << name;
    }
    for (const std::string& name : c.files) EXPECT_EQ(read_all(base / name), "a file " + name);
    fs::remove_all(base);
  }
}

TEST(NewWorkFolder, NoneMadeWhereTheBaseIsMissing) {
  const fs::path base = fs::path(scratch_path("new-work-folder-missing")) / "not-there";
  fs::remove_all(base.parent_path());
  std::string why;
  EXPECT_TRUE(tamrel_validate::make_new_folder(base, "tamrel-validate-1", &why).empty());
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(base));
}

}  // namespace
