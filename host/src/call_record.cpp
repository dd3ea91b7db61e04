/*
 * Turns the compact words of a call's record back into readable text, and moves records between
 * the forms they are kept in. A record's words carry no layout of their own, so reading one walks
 * the plan's arguments and takes inputs and outputs from two separate runs of words. A ring slot
 * holds either a full record or a quick call; the quick form is first expanded into a temporary
 * record, so that both are written out by the same code. A nested call's record is copied into the
 * ring once that call has ended.
 */
#include "call_record.h"

#include <cstring>

#include "host_text.h"

namespace tamrel_host {

// The check comes before text_word(), which uses up buffer space: a text with no word left to
// point at it must not take room.
void CallRecord::add_text(CallArg::Type type, const char* value, size_t size) {
  if (count == kArgs) {
    cut = 1;
    return;
  }
  add_number(type, text_word(value, size));
}

// Texts keep their offsets, so the copied words still point at the right bytes. Input types are
// not copied, as they are read from the plan: with 5 input words and a count of 7, only types 5
// and 6 are.
void CallRecord::copy_from(const CallRecord& other) {
  function = other.function;
  plan = other.plan;
  count = other.count;
  cut = other.cut;
  text_used = other.text_used;
  const size_t inputs = other.plan->input_words;
  if (other.count > inputs) {
    std::memcpy(types + inputs, other.types + inputs, sizeof(CallArg::Type) * (other.count - inputs));
  }
  std::memcpy(words, other.words, sizeof(uint64_t) * other.count);
  std::memcpy(text, other.text, other.text_used);
}

// Float and Double words must go through value_text() instead; here they would fall to the default
// and read "null".
std::string number_text(CallArg::Type type, uint64_t bits) {
  switch (type) {
    case CallArg::Type::Int:
      return int_text(static_cast<int64_t>(bits));
    case CallArg::Type::Uint:
      return uint_text(bits);
    case CallArg::Type::HandleWord: {
      const auto word = static_cast<uintptr_t>(bits);
      Handle handle = nullptr;
      std::memcpy(&handle, &word, sizeof handle);
      return handle_text(handle);
    }
    case CallArg::Type::Untouched:
      return "untouched";
    case CallArg::Type::Pointer:
      return bits == 0 ? "null" : "ptr#" + uint_text(bits);
    case CallArg::Type::Callback:
      return bits == 0 ? "null" : "fn#" + uint_text(bits);
    default:
      return "null";
  }
}

namespace {

std::string value_text(CallArg::Type type, uint64_t word) {
  switch (type) {
    case CallArg::Type::Float:
      return float_text(word_float(word));
    case CallArg::Type::Double:
      return double_text(word_double(word));
    default:
      return number_text(type, word);
  }
}

// Takes 64 bits so that it serves a text's 16-bit size and a list's count word alike.
bool was_cut(uint64_t bits) { return (bits & CallArg::kCut) != 0; }

}  // namespace

// Two cursors walk the words. For a handle, an out pointer and an int, the handle is word 0, the
// int word 1 and the output word 2, yet the output is printed second.
std::string CallRecord::line() const {
  // A text's bytes, quoted or not, "..." after them when they were cut.
  const auto text_of = [this](uint64_t word, bool quote) {
    // Offset in the low 16 bits, size above it: 0x0005000C is 5 bytes at offset 12. The buffer has
    // no terminators, so the size alone ends a text.
    const auto size = static_cast<uint16_t>(word >> 16);
    const std::string bytes(text + (word & 0xFFFF), size & ~CallArg::kCut);
    std::string out = quote ? "\"" + escaped(bytes) + "\"" : bytes;
    if (was_cut(size)) out += "...";
    return out;
  };
  std::string out = std::string(function) + "(";
  size_t input = 0;                   // the next input's word
  size_t output = plan->input_words;  // the next output's
  for (size_t a = 0; a < plan->count; ++a) {
    if (a != 0) out += ", ";
    const CallArg::Type type = plan->args[a];
    const uint64_t* word = words + input;
    input += CallArg::input_words(type);
    switch (type) {
      case CallArg::Type::Quoted:
        out += *word == CallArg::kNullWord ? "null" : text_of(*word, true);
        break;
      case CallArg::Type::DoubleTriple:
      case CallArg::Type::FloatTriple: {
        // A null triple still takes its four words, but only the first is meaningful.
        if (*word == CallArg::kNullWord) {
          out += "null";
          break;
        }
        const CallArg::Type element =
            type == CallArg::Type::DoubleTriple ? CallArg::Type::Double : CallArg::Type::Float;
        out += "(" + value_text(element, word[1]) + ", " + value_text(element, word[2]) + ", " +
               value_text(element, word[3]) + ")";
        break;
      }
      case CallArg::Type::Output: {
        // No recorded word is left for this argument. Once the record has run out of words, the
        // call may have written it, so "untouched" would be a false claim.
        if (output >= count) {
          out += cut ? "..." : "untouched";
          break;
        }
        const uint64_t bits = words[output];
        switch (types[output]) {
          case CallArg::Type::Text:
            out += text_of(bits, false);
            break;
          case CallArg::Type::Quoted:
            out += text_of(bits, true);
            break;
          case CallArg::Type::List: {
            const auto items = static_cast<size_t>(bits & ~uint64_t{CallArg::kCut});
            out += "(";
            for (size_t e = 0; e < items; ++e) {
              if (e != 0) out += ", ";
              out += value_text(types[output + 1 + e], words[output + 1 + e]);
            }
            // When only the count word fitted, no element precedes the dots and the list reads
            // "(...)".
            if (was_cut(bits)) out += items != 0 ? ", ..." : "...";
            out += ")";
            // Skips the elements; the increment after the switch skips the count word. A list of 3
            // at word 5 leaves the next output at word 9.
            output += items;
            break;
          }
          default:
            out += value_text(types[output], bits);
        }
        ++output;
        break;
      }
      default:
        out += value_text(type, *word);
    }
  }
  return out + ")";
}

// next() also clears the slot's quick shape, without which line() would show an older quick call.
void CallRing::push(const CallRecord& record) { next().copy_from(record); }

std::string CallRing::line(size_t i) const {
  // After 50 calls the oldest one shown is call 30, in slot 30, and i = 5 wraps to slot 3. `i`
  // must be below size().
  const size_t first = count_ < kSize ? 0 : count_ - kSize;
  const size_t slot = (first + i) % kSlots;
  if (quick_[slot].shape == nullptr) return records_[slot].line();
  CallRecord record;
  std::memset(record.words, 0, sizeof record.words);  // written by expand(), which the analyser cannot follow
  quick_[slot].expand(record);
  return record.line();
}

namespace {

// The word of an integer of `size` bytes at `from`: signed or not, as a record keeps it.
uint64_t integer_word(const unsigned char* from, size_t size, bool is_signed) {
  // Any size but 4 is read as 8 bytes. Four bytes of 0xFF become -1 when signed and 4294967295
  // when not.
  if (size == sizeof(uint32_t)) {
    uint32_t bits = 0;
    std::memcpy(&bits, from, sizeof bits);
    return is_signed ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits))) : bits;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, from, sizeof bits);
  return bits;
}

// Three doubles or floats at `from`, as a list's count and its elements' words.
void triple_words(const unsigned char* from, CallArg::Type element, uint64_t* word) {
  word[0] = 3;
  for (size_t k = 0; k < 3; ++k) {
    if (element == CallArg::Type::Double) {
      double value = 0;
      std::memcpy(&value, from + k * sizeof value, sizeof value);
      word[1 + k] = double_word(value);
    } else {
      float value = 0;
      std::memcpy(&value, from + k * sizeof value, sizeof value);
      word[1 + k] = float_word(value);
    }
  }
}

}  // namespace

// `from` steps through the fixed-size arguments while the text waits behind them all. With a
// handle of 8 bytes, a text and an int of 4, the text's size byte is at 12 and its characters
// start at 13.
void QuickCall::expand(CallRecord& record) const {
  const CallPlan& plan = *shape->plan;
  record.reset(shape->function, plan);
  // The words below are stored directly, not through add_number(), so nothing else would count the
  // outputs.
  record.count = shape->count;
  const unsigned char* from = bytes;
  size_t text_at = 0;  // the text's size, after the fixed part
  for (size_t a = 0; a < plan.count; ++a) text_at += shape->bytes[a];
  uint64_t* input = record.words;
  size_t output = plan.input_words;
  for (size_t a = 0; a < plan.count; ++a) {
    const CallArg::Type type = plan.args[a];
    const size_t size = shape->bytes[a];
    switch (type) {
      case CallArg::Type::Output: {
        const CallArg::Type written = shape->types[output];
        record.types[output] = written;
        // A list in a quick call is exactly three doubles: a count word and three values, hence
        // the step of 4.
        if (written == CallArg::Type::List) {
          triple_words(from, CallArg::Type::Double, record.words + output);
          for (size_t k = 1; k <= 3; ++k) record.types[output + k] = CallArg::Type::Double;
          output += 4;
        } else {
          record.words[output++] = integer_word(from, size, written == CallArg::Type::Int);
        }
        break;
      }
      case CallArg::Type::Quoted:  // the first text: at the start of the record's buffer
        *input = bytes[text_at] == kNullText
                     ? CallArg::kNullWord
                     : record.first_text_word(reinterpret_cast<const char*>(bytes + text_at + 1), bytes[text_at]);
        break;
      case CallArg::Type::DoubleTriple:
        triple_words(from, CallArg::Type::Double, input);
        break;
      case CallArg::Type::FloatTriple:
        triple_words(from, CallArg::Type::Float, input);
        break;
      // Floats and handles pass here too: their bits are copied unextended, which is the form
      // their words have.
      default:
        *input = integer_word(from, size, type == CallArg::Type::Int);
    }
    input += CallArg::input_words(type);
    from += size;
  }
}

}  // namespace tamrel_host
