// A file's lines read through a buffer of 64 KiB (larger only for a line that does not fit),
// for a reader that converts each line as it comes instead of holding the file whole.
#ifndef TAMREL_HOST_TOOLS_FILE_LINES_H
#define TAMREL_HOST_TOOLS_FILE_LINES_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tamrel_host {

class FileLines {
 public:
  // Opens `path` as read_input_file does; throws InputError "cannot read PATH: WHY".
  explicit FileLines(const std::string& path);
  ~FileLines();
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  // The next line, without its LF and a CR before it; false at the end of the file. The view
  // holds until the next call. Throws InputError when a read fails.
  bool next(std::string_view* line);
  // The bytes after the last line taken, at least `want` of them when the file has them, so that
  // a caller can read a short line where it stands and then take it (`take`).
  std::string_view ahead(size_t want) {
    if (static_cast<size_t>(end_ - at_) < want) fill();
    return {at_, static_cast<size_t>(end_ - at_)};
  }
  // Takes the bytes of ahead() up to `end` (just after a line's end) as a line.
  void take(const char* end) { at_ = end; }

  size_t size() const { return size_; }  // the file's size when it was opened
  size_t offset() const { return passed_ + static_cast<size_t>(at_ - buffer_.get()); }  // bytes taken

 private:
  // Keeps the bytes not taken and reads more after them: false at the end of the file.
  bool fill();

  static constexpr size_t kBlock = size_t{64} << 10;

  std::string path_;
  std::FILE* file_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = kBlock;
  const char* at_ = nullptr;   // the first byte not taken
  const char* end_ = nullptr;  // the end of the bytes read
  size_t passed_ = 0;          // bytes of the file before the buffer's first
  bool at_end_ = false;
};

}  // namespace tamrel_host

#endif
