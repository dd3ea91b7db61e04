/*
 * Splits a file into lines inside one reused buffer, handing out views instead of copies. next()
 * searches the bytes between at_ and end_ for an LF and calls fill() when there is none; fill()
 * moves the untaken rest to the front and reads more behind it, so an earlier view no longer
 * holds.
 */
#include "file_lines.h"

#include <cstring>
#include <utility>

#include "tamrel_host/lwo_object.h"
#include "tamrel_host/regular_file.h"

namespace tamrel_host {

FileLines::FileLines(const std::string& path) : path_(path), buffer_(new char[kBlock]) {
  std::string why;
  file_ = open_regular_file(path, &why);
  if (file_ == nullptr) throw InputError("cannot read " + path + ": " + why);
  // The blocks are read straight into the buffer, with no stream buffer between.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long size = std::ftell(file_);
    if (size > 0) size_ = static_cast<size_t>(size);
    std::rewind(file_);
  }
  at_ = end_ = buffer_.get();
}

FileLines::~FileLines() { std::fclose(file_); }

bool FileLines::fill() {
  if (at_end_) return false;
  char* start = buffer_.get();
  const auto kept = static_cast<size_t>(end_ - at_);
  // Added before at_ goes back to the start, so offset() does not change: with 65000 of 65536
  // bytes taken, passed_ grows by 65000 and 536 bytes are kept.
  passed_ += static_cast<size_t>(at_ - start);
  if (kept == capacity_) {
    // A line longer than the buffer: twice the room.
    std::unique_ptr<char[]> larger(new char[2 * capacity_]);
    std::memcpy(larger.get(), at_, kept);
    buffer_ = std::move(larger);
    capacity_ *= 2;
    start = buffer_.get();
  } else if (kept != 0 && at_ != start) {
    std::memmove(start, at_, kept);
  }
  const size_t got = std::fread(start + kept, 1, capacity_ - kept, file_);
  if (got == 0 && std::ferror(file_) != 0) throw InputError("cannot read " + path_ + ": a read failed");
  at_ = start;
  end_ = start + kept + got;
  if (got == 0) at_end_ = true;
  return got != 0;
}

bool FileLines::next(std::string_view* line) {
  for (size_t searched = 0;;) {
    const auto left = static_cast<size_t>(end_ - at_);
    if (const void* found = std::memchr(at_ + searched, '\n', left - searched); found != nullptr) {
      const char* lf = static_cast<const char*>(found);
      *line = std::string_view(at_, static_cast<size_t>(lf - at_));
      at_ = lf + 1;
      break;
    }
    // Counted from at_, so it still holds after fill() moves the bytes, and a long line is not
    // searched again from its start.
    searched = left;
    if (!fill()) {
      // Nothing left means that the file was empty or ended with an LF: no extra empty line is
      // given.
      if (at_ == end_) return false;
      *line = std::string_view(at_, static_cast<size_t>(end_ - at_));
      at_ = end_;
      break;
    }
  }
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

}  // namespace tamrel_host
