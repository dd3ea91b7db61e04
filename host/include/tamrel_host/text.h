// How the stand-in host prints texts and numbers: one line each, the same bytes on every build.
#ifndef TAMREL_HOST_TEXT_H
#define TAMREL_HOST_TEXT_H

#include <string>

namespace tamrel_host {

// Quotes, backslashes, line ends and other control characters escaped (\n, \", \x01), so that
// the text stays on one line.
std::string escaped(const std::string& text);

// The shortest text that reads back as the same float, in any locale.
std::string float_text(float value);

}  // namespace tamrel_host

#endif
