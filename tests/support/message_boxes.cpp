/*
 * Builds expected message-box lines through the host's own formatter, and searches or joins the
 * boxes it recorded.
 */
#include "support/message_boxes.h"

using tamrel_host::MessageBox;

std::string message_line(tamrel_host::Handle handle, const std::string& title, int32_t flags, const std::string& text,
                         const char* fifth) {
  MessageBox box;
  box.handle = handle;
  box.title = title;
  box.flags = flags;
  box.text = text;
  // The flag keeps a null fifth argument distinct from an empty one; a std::string cannot be
  // assigned null.
  box.has_fifth = fifth != nullptr;
  if (fifth != nullptr) box.fifth = fifth;
  return box.line();
}

bool shown(const std::vector<MessageBox>& boxes, const std::string& text) {
  for (const MessageBox& box : boxes) {
    if (box.text == text) return true;
  }
  return false;
}

std::string shown_texts(const std::vector<MessageBox>& boxes) {
  std::string all;
  for (const MessageBox& box : boxes) all += "  [" + box.text + "]\n";
  return all;
}
