// The words of a session script line.
#ifndef TAMREL_HOST_SCRIPT_TOKENS_H
#define TAMREL_HOST_SCRIPT_TOKENS_H

#include <string>
#include <vector>

namespace tamrel_host {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a script line into words and quoted strings; '#' outside quotes starts a comment.
// Quoted strings take \n, \r, \t, \", \\ and \xHH. False after telling what is wrong.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error);

}  // namespace tamrel_host

#endif
