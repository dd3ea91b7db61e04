// How the tests check the message boxes the plug-in showed.
#ifndef TAMREL_TESTS_SUPPORT_MESSAGE_BOXES_H
#define TAMREL_TESTS_SUPPORT_MESSAGE_BOXES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

// The line the host writes for a box of these values (MessageBox::line); a null `fifth` is a
// null fifth argument. Compare with box.line() to see every field of a box in one failure.
std::string message_line(tamrel_host::Handle handle, const std::string& title, int32_t flags, const std::string& text,
                         const char* fifth);
// Whether a box with this text was shown.
bool shown(const std::vector<tamrel_host::MessageBox>& boxes, const std::string& text);
// Every box's text, one a line, for a failure message.
std::string shown_texts(const std::vector<tamrel_host::MessageBox>& boxes);

#endif
