// Files written whole: the bytes go to a temporary file in the target's folder, and only a file
// that is complete and on the disk is renamed over the target. A write that fails on the way (a
// full disk, a lost folder, a failed flush) leaves the target as it was, byte for byte, and
// leaves no temporary file behind.
//
// How to use it, for every file the host and its tools write as a whole:
//
//   WholeFileWriter out;
//   std::string why;
//   if (!out.open(path, &why)) return fail("cannot write " + path + ": " + why);
//   out.write(bytes, size);                 // as often as needed; buffered here
//   if (!out.commit(&why)) return fail("cannot write " + path + ": " + why);
//
// - open(path, error): refuses a target that is a folder ("it is a folder") or a device or a pipe
//   ("it is a device or a pipe, not a file"), and fails with "it cannot be written" when no
//   temporary file can be made next to it (no such folder, no permission). Nothing is touched
//   at the target yet. A target that is a symbolic link has the file it names replaced.
// - write(data, size): buffered; writes the buffer out when it fills and writes a large block
//   straight through. False once any write has failed: the writer then keeps failing, and
//   commit() reports it, so a caller may check only commit().
// - commit(error): writes what is buffered, flushes it to the disk (fsync where the system has
//   one), closes the file, checks each of these, then renames the temporary file over the target
//   (on Windows with MoveFileExA and MOVEFILE_REPLACE_EXISTING). On any failure the temporary
//   file is removed and the reason given: "the disk is full" or "it cannot be written". After a
//   commit, successful or not, the writer is closed.
// - A writer destroyed without a commit (an early return, an exception) removes its temporary
//   file: the target is never half written. A new file takes the permissions the process would
//   give it; a file replaced keeps the permissions it had.
//
// The reasons are short phrases meant to follow "cannot write PATH: ".
#ifndef TAMREL_HOST_WHOLE_FILE_H
#define TAMREL_HOST_WHOLE_FILE_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tamrel_host {

class WholeFileWriter {
 public:
  WholeFileWriter();
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  bool open(const std::string& path, std::string* error);
  bool write(const void* data, size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  bool commit(std::string* error);

  // The temporary file's path while the writer is open (for tests); empty otherwise.
  const std::string& temporary_path() const { return temporary_; }

 private:
  bool write_out(const char* data, size_t size);
  void discard();

  static constexpr size_t kBufferSize = size_t{64} << 10;

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;     // a write failed
  bool disk_full_ = false;  // ... for want of room
};

// `bytes` written whole to `path` through a WholeFileWriter; false with the reason otherwise.
bool write_whole_file(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace tamrel_host

#endif
