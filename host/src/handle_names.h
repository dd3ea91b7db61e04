// The names of the handles, by handle id, kept for the life of the host. Edit mode names a
// million handles "MT_edit_handle_0", "MT_edit_handle_1", ... one after another: a name that
// counts on from the one before by one is kept as part of that run, a text and a first number,
// so that the million names cost a few bytes. Any other name is kept whole, once.
#ifndef TAMREL_HOST_HANDLE_NAMES_H
#define TAMREL_HOST_HANDLE_NAMES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "name_store.h"
#include "run_column.h"

namespace tamrel_host {

class HandleNames {
 public:
  // Names the next handle, size() + 1: false when the name could not be kept (the store's 4 GiB
  // are taken), and the handle is named "".
  bool push(std::string_view name);
  // Whether `name` counts on from the last handle's name, when pushing it allocates nothing.
  bool continues(std::string_view name) const {
    return has_next_ && name == std::string_view(next_) && names_.push_fits();
  }
  void push_continued();  // the name continues()
  // Names the handle `id` anew; false as push().
  bool rename(uint32_t id, std::string_view name);

  uint32_t size() const { return names_.size(); }
  std::string at(uint32_t id) const;
  bool is(uint32_t id, std::string_view name) const;  // at(id) == name, without making the text
  // The first id from `from` to `to` - 1 named `name`, or 0: a look a run of names, not a name.
  uint32_t first_named(uint32_t from, uint32_t to, std::string_view name) const;

 private:
  // A handle's name: the text at `text`, then, when counted, `number` in decimal.
  struct Name {
    uint32_t text = NameStore::kFull;  // kFull for ""
    bool counted = false;
    uint64_t number = 0;
    Name advanced(uint32_t n) const { return counted ? Name{text, true, number + n} : *this; }
    bool operator==(const Name& other) const {
      return text == other.text && counted == other.counted && number == other.number;
    }
  };
  Name keep(std::string_view name, bool* kept);
  std::string_view text_of(const Name& name) const { return names_text_.at(name.text); }
  void predict();  // next_ from the last name

  NameStore names_text_;
  RunColumn<Name> names_;
  // The name that would continue the last run, and where its number starts (npos for none).
  std::string next_;
  size_t next_digits_ = std::string::npos;
  bool has_next_ = false;
};

}  // namespace tamrel_host

#endif
