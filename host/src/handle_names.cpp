// Handle names as runs of counted names and names kept whole.
#include "handle_names.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace tamrel_host {

namespace {

// Up to 18 digits: a counter that cannot pass what a uint64_t holds.
constexpr size_t kMaxDigits = 18;

// Where the name's number starts, or npos: its last digits, with no leading zero (but "0"), as
// a counter prints them.
size_t number_start(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && name.size() - start < kMaxDigits && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size()) return std::string_view::npos;
  if (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') return std::string_view::npos;  // too long
  if (name[start] == '0' && start + 1 != name.size()) return std::string_view::npos;
  return start;
}

}  // namespace

HandleNames::Name HandleNames::keep(std::string_view name, bool* kept) {
  Name kept_name;
  const size_t digits = number_start(name);
  const std::string_view text = digits == std::string_view::npos ? name : name.substr(0, digits);
  kept_name.text = names_text_.keep(text.data(), text.size());
  *kept = kept_name.text != NameStore::kFull;
  if (!*kept) return Name{};
  if (digits != std::string_view::npos) {
    kept_name.counted = true;
    std::from_chars(name.data() + digits, name.data() + name.size(), kept_name.number);
  }
  return kept_name;
}

bool HandleNames::push(std::string_view name) {
  if (continues(name)) {
    push_continued();
    return true;
  }
  bool kept = true;
  names_.push_back(keep(name, &kept));
  predict();
  return kept;
}

void HandleNames::push_continued() {
  names_.push_continued();
  if (next_digits_ == std::string::npos) return;  // the same text again
  // One more, in place: 9s roll over to 0s, and past the first digit comes a new one.
  char* const digits = next_.data() + next_digits_;
  char* last = next_.data() + next_.size();
  while (last > digits && last[-1] == '9') *--last = '0';
  if (last > digits) {
    ++last[-1];
  } else {
    next_.insert(next_digits_, 1, '1');
  }
}

bool HandleNames::rename(uint32_t id, std::string_view name) {
  bool kept = true;
  names_.set(id, keep(name, &kept));
  predict();
  return kept;
}

void HandleNames::predict() {
  const Name next = names_.at(names_.size()).advanced(1);
  next_ = std::string(text_of(next));
  next_digits_ = std::string::npos;
  if (next.counted) {
    next_digits_ = next_.size();
    next_ += std::to_string(next.number);
    // A counter that would need more digits than a name keeps is counted no further.
    if (next_.size() - next_digits_ > kMaxDigits) {
      has_next_ = false;
      return;
    }
  }
  has_next_ = true;
}

std::string HandleNames::at(uint32_t id) const {
  const Name name = names_.at(id);
  std::string text(text_of(name));
  if (name.counted) text += std::to_string(name.number);
  return text;
}

bool HandleNames::is(uint32_t id, std::string_view name) const {
  const Name kept = names_.at(id);
  const std::string_view text = text_of(kept);
  if (!kept.counted) return name == text;
  if (name.substr(0, text.size()) != text) return false;
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, kept.number).ptr;
  return name.substr(text.size()) == std::string_view(digits, static_cast<size_t>(end - digits));
}

uint32_t HandleNames::first_named(uint32_t from, uint32_t to, std::string_view name) const {
  uint32_t found = 0;
  names_.find_stretch(from, to, [&](uint32_t first, uint32_t end, const Name& kept) {
    const std::string_view text = text_of(kept);
    if (!kept.counted) {
      if (name == text) found = first;
      return found != 0;
    }
    // The stretch counts from kept.number: the name is its text, then one of those numbers as
    // to_chars writes it (no sign, no leading zero).
    if (name.substr(0, text.size()) != text) return false;
    const std::string_view digits = name.substr(text.size());
    if (digits.empty() || (digits[0] == '0' && digits.size() > 1)) return false;
    uint64_t number = 0;
    const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) return false;
    if (number < kept.number || number - kept.number >= end - first) return false;
    found = first + static_cast<uint32_t>(number - kept.number);
    return true;
  });
  return found;
}

}  // namespace tamrel_host
