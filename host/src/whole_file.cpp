/*
 * Replaces a file as a whole: the bytes go to a temporary file beside the target, which takes the
 * target's name only once they are all on disk. Opening picks the target and creates the temporary
 * file, writing gathers bytes in a buffer, and committing empties it, flushes, closes and renames.
 * A failed write sticks until the next open, so that a later commit fails too. Whatever ends
 * without a successful commit removes the temporary file and leaves the target as it was.
 */
#include "tamrel_host/whole_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tamrel_host {

namespace {

constexpr const char* kCannotWrite = "it cannot be written";
constexpr const char* kDiskFull = "the disk is full";

bool is_no_room(int error_number) {
#if defined(EDQUOT)
  // A used-up quota counts as a full disk.
  if (error_number == EDQUOT) return true;
#endif
  return error_number == ENOSPC;
}

// The folder part of `path` with its last separator ("" for a bare name).
std::string folder_of(const std::string& path) {
#if defined(_WIN32)
  const size_t slash = path.find_last_of("/\\:");
#else
  const size_t slash = path.find_last_of('/');
#endif
  // The separator stays, so that folder and name join without another: "a/b.txt" gives "a/", and
  // "b.txt" gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::string folder = folder_of(path);
  return path.substr(folder.size());
}

// A name for the next temporary file of this process; each try gets a new one.
std::string temporary_name(const std::string& target) {
  // Atomic, so that writers on several threads draw different numbers.
  static std::atomic<unsigned> counter{0};
#if defined(_WIN32)
  const unsigned long process = GetCurrentProcessId();
#else
  const auto process = static_cast<unsigned long>(getpid());
#endif
  // In the target's own folder, since a rename cannot cross file systems: "/a/b.txt" in process
  // 4711 gives "/a/.b.txt.4711-0.tmp" first.
  return folder_of(target) + "." + name_of(target) + "." + std::to_string(process) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

#if defined(_WIN32)
// Why `path` cannot be replaced by a file: empty when it is a regular file or nothing is there.
std::string target_problem(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
  // NUL and CON open here and show as character devices.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Nothing there, or nothing that opens: creating or renaming has to show whether the target can
  // be written.
  if (handle == INVALID_HANDLE_VALUE) return {};
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_DISK ? std::string() : "it is a device or a pipe, not a file";
}

int create_new(const std::string& path) {
  // Exclusive creation never opens a file that is already there, and binary mode keeps line ends
  // as given.
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long write_some(int fd, const char* data, size_t size) {
  // At most 1 GiB a call, so that the count fits the int that _write returns; write_out loops for
  // the rest.
  return _write(fd, data, static_cast<unsigned>(std::min<size_t>(size, size_t{1} << 30)));
}
bool to_disk(int fd) { return _commit(fd) == 0; }
bool close_fd(int fd) { return _close(fd) == 0; }
bool replace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void remove_file(const std::string& path) { DeleteFileA(path.c_str()); }
#else
// Follows links through stat. `mode` is set only when a regular file is there, so it counts only
// along with `exists`.
std::string target_problem(const std::string& path, mode_t* mode, bool* exists) {
  struct stat info {};
  *exists = stat(path.c_str(), &info) == 0;
  if (!*exists) return {};
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return "it is a device or a pipe, not a file";
  *mode = info.st_mode & 07777;
  return {};
}

int create_new(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
long write_some(int fd, const char* data, size_t size) {
  return static_cast<long>(::write(fd, data, std::min<size_t>(size, size_t{1} << 30)));
}
bool to_disk(int fd) {
  // A file system that cannot flush (EINVAL) holds nothing that a flush could lose.
  return fsync(fd) == 0 || errno == EINVAL;
}
bool close_fd(int fd) { return ::close(fd) == 0; }
bool replace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
void remove_file(const std::string& path) { ::unlink(path.c_str()); }
#endif

}  // namespace

WholeFileWriter::WholeFileWriter() : buffer_(new char[kBufferSize]) {}

WholeFileWriter::~WholeFileWriter() { discard(); }

bool WholeFileWriter::open(const std::string& path, std::string* error) {
  // Drops a file still being written from an earlier open, its temporary file included.
  discard();
  std::string target = path;
  std::string problem;
#if defined(_WIN32)
  problem = target_problem(target);
#else
  // A symbolic link stays a link: the file it names is the one replaced.
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = realpath(path.c_str(), nullptr); resolved != nullptr) {
      target = resolved;
      std::free(resolved);
    }
  }
  mode_t mode = 0;
  bool exists = false;
  problem = target_problem(target, &mode, &exists);
#endif
  if (problem.empty()) {
    // Only a name already taken, such as one left by an earlier process with the same id, is worth
    // another try; other errors would meet the next name as well.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      std::string name = temporary_name(target);
      fd_ = create_new(name);
      if (fd_ >= 0) {
        temporary_ = std::move(name);
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (fd_ < 0) problem = kCannotWrite;
  }
  if (!problem.empty()) {
    if (error != nullptr) *error = problem;
    return false;
  }
#if !defined(_WIN32)
  // A replaced file keeps its permissions; a failure here leaves the process's defaults.
  if (exists) (void)fchmod(fd_, mode);
#endif
  target_ = std::move(target);
  used_ = 0;
  failed_ = false;
  disk_full_ = false;
  return true;
}

// Goes on after a partial write: if 300 of 1000 bytes are taken, the next call offers the other
// 700. An interrupted call is repeated; any other error, or a call that takes nothing, sets
// failed_ and ends the loop.
bool WholeFileWriter::write_out(const char* data, size_t size) {
  while (size != 0 && !failed_) {
    const long written = write_some(fd_, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      failed_ = true;
      disk_full_ = written == 0 || is_no_room(errno);
    }
  }
  return !failed_;
}

bool WholeFileWriter::write(const void* data, size_t size) {
  if (fd_ < 0) failed_ = true;
  if (failed_) return false;
  const char* bytes = static_cast<const char*>(data);
  // Compared with the room left rather than by adding to used_, which could overflow for a huge
  // size.
  if (size <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes, size);
    used_ += size;
    return true;
  }
  if (!write_out(buffer_.get(), used_)) return false;
  used_ = 0;
  // A piece as large as the buffer goes straight to the file, after the buffered bytes so that the
  // order holds; a smaller one starts the buffer afresh.
  if (size >= kBufferSize) return write_out(bytes, size);
  std::memcpy(buffer_.get(), bytes, size);
  used_ = size;
  return true;
}

bool WholeFileWriter::commit(std::string* error) {
  bool ok = fd_ >= 0 && !failed_ && write_out(buffer_.get(), used_);
  used_ = 0;
  // Flushed before the rename, so that after a crash the target's name does not stand for contents
  // that never reached the disk.
  if (ok && !to_disk(fd_)) {
    ok = false;
    disk_full_ = is_no_room(errno);
  }
  if (fd_ >= 0) {
    const int fd = fd_;
    // Cleared before closing, so that discard() cannot close the same descriptor again, which
    // another thread may have been given meanwhile.
    fd_ = -1;
    if (!close_fd(fd) && ok) {
      ok = false;
      disk_full_ = is_no_room(errno);
    }
  }
  // Comes after the close because Windows does not rename a file that is still held open this way.
  if (ok && !replace(temporary_, target_)) ok = false;
  if (ok) {
    // The name is gone after the rename; forgetting it keeps discard() from trying to remove it.
    temporary_.clear();
  } else {
    if (error != nullptr) *error = disk_full_ ? kDiskFull : kCannotWrite;
    discard();
  }
  return ok;
}

// Can be called in any state, also twice. It closes before removing, as Windows keeps an open file
// from being deleted.
void WholeFileWriter::discard() {
  if (fd_ >= 0) close_fd(fd_);
  fd_ = -1;
  if (!temporary_.empty()) remove_file(temporary_);
  temporary_.clear();
  target_.clear();
  used_ = 0;
}

bool write_whole_file(const std::string& path, std::string_view bytes, std::string* error) {
  WholeFileWriter out;
  if (!out.open(path, error)) return false;
  // The result can be passed over: a failure is remembered and makes commit() fail with the
  // reason.
  out.write(bytes);
  return out.commit(error);
}

}  // namespace tamrel_host
