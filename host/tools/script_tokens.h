// The words of a session script line, and the numbers they are read as.
#ifndef TAMREL_HOST_SCRIPT_TOKENS_H
#define TAMREL_HOST_SCRIPT_TOKENS_H

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace tamrel_host {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a script line into words and quoted strings; '#' outside quotes starts a comment.
// Quoted strings take \n, \r, \t, \", \\ and \xHH. False after telling what is wrong.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error);

// A word read as a whole number or float written in full, with an optional leading '+'.
template <typename Number>
bool parse_number(const std::string& text, Number* value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const std::from_chars_result r = std::from_chars(begin, end, *value);
  return r.ec == std::errc() && r.ptr == end && begin != end;
}

}  // namespace tamrel_host

#endif
