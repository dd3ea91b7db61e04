// How the stand-in host prints texts and numbers: one line each, the same bytes on every build.
#ifndef TAMREL_HOST_TEXT_H
#define TAMREL_HOST_TEXT_H

#include <cstddef>
#include <string>

namespace tamrel_host {

// The one rule of the host's quoted texts, in its call log, its messages and its scene files: a
// byte stands as it is unless it is a quote, a backslash or a control character (below 0x20, or
// 0x7F), so that the text stays on one line; bytes from 0x80 stand as they are, so that a UTF-8
// name reads as itself. An escape is \" \\ \n \r \t or \xHH.
inline bool is_plain_byte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != '"' && c != '\\'; }
// The escape of a byte that is not plain, at `out` (room for four): its length.
size_t write_escape(unsigned char c, char* out);
// The text with every byte that is not plain escaped.
std::string escaped(const std::string& text);

// The shortest text that reads back as the same float, in any locale.
std::string float_text(float value);

}  // namespace tamrel_host

#endif
