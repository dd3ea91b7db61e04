// The session script's words: see script_tokens.h.
#include "script_tokens.h"

#include <charconv>
#include <system_error>

namespace tamrel_host {

namespace {

// The carriage return counts as a blank because std::getline leaves it at the end of a line that
// ends in CR LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The character after a backslash, at line[*i]; false for a \x without two hexadecimal digits.
bool unescape(const std::string& line, size_t* i, char* out, std::string* error) {
  // The caller has checked that a character follows the backslash, so this read is within the
  // line; afterwards *i stands where the digits of a \x begin.
  const char e = line[(*i)++];
  switch (e) {
    case 'n':
      *out = '\n';
      return true;
    case 'r':
      *out = '\r';
      return true;
    case 't':
      *out = '\t';
      return true;
    case 'x': {
      unsigned value = 0;
      const std::string digits = line.substr(*i, 2);
      const std::from_chars_result r = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
      // from_chars stops at the first character that is no hexadecimal digit and reports no error
      // if it has read one before it: \x4g gives 4 after one character. Comparing the end pointer
      // catches that.
      if (r.ec != std::errc() || r.ptr != digits.data() + 2) {
        *error = "\\x needs two hexadecimal digits";
        return false;
      }
      *i += 2;
      *out = static_cast<char>(value);
      return true;
    }
    default:
      *out = e;
      return true;
  }
}

}  // namespace

bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (is_blank(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token token;
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // unescape overwrites d, so an escaped quote joins the text without ending the string. A
        // backslash that is the line's last character is kept as it is, and the string then fails
        // as unterminated.
        if (d == '\\' && i < line.size() && !unescape(line, &i, &d, error)) return false;
        token.text += d;
      }
      if (!closed) {
        *error = "unterminated string";
        return false;
      }
      tokens->push_back(token);
    } else {
      // In a bare word quotes and backslashes are ordinary characters: a\nb stays four characters
      // long.
      Token token;
      while (i < line.size() && !is_blank(line[i]) && line[i] != '#') token.text += line[i++];
      tokens->push_back(token);
    }
  }
  return true;
}

}  // namespace tamrel_host
