// Message boxes and strictness failures: see notices.h.
#include "notices.h"

#include <SDL.h>
#include <imgui.h>

namespace tamrel_view {

BoxButtons box_buttons(int32_t flags) {
  BoxButtons b;
  // The lowest four bits choose the set of buttons. With 0x103 they give 3, so Yes, No, Cancel;
  // the digit 1 above makes No the default, and Escape presses Cancel.
  switch (flags & 0xf) {
    case 1:
      b.names = {"OK", "Cancel"};
      b.on_escape = 1;
      break;
    case 2:
      // No button here means cancel, so on_escape stays unset and Escape leaves the box open. The
      // same holds for Yes and No alone.
      b.names = {"Abort", "Retry", "Ignore"};
      break;
    case 3:
      b.names = {"Yes", "No", "Cancel"};
      b.on_escape = 2;
      break;
    case 4:
      b.names = {"Yes", "No"};
      break;
    case 5:
      b.names = {"Retry", "Cancel"};
      b.on_escape = 1;
      break;
    // Zero and every value above 5 end here, so names is never empty and on_return always has a
    // button to point at.
    default:
      b.names = {"OK"};
      b.on_escape = 0;
      break;
  }
  // The default button, from the flags' second digit; the first when there is no such button.
  const size_t chosen = static_cast<size_t>((flags >> 8) & 0xf);
  // With 0x204 the digit asks for the third button of two, so Return gets the first.
  b.on_return = chosen < b.names.size() ? chosen : 0;
  return b;
}

bool Notices::event(const SDL_Event& event) {
  // Repeats are passed over, so that a Return held down closes one box and not the whole queue
  // behind it.
  if (boxes_.empty() || event.type != SDL_KEYDOWN || event.key.repeat != 0) return false;
  // While a text field has the keyboard, Return and Escape are left to it. The context is checked
  // first because GetIO needs one.
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  const BoxButtons buttons = box_buttons(boxes_.front().flags);
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER || (key == SDLK_ESCAPE && buttons.on_escape)) {
    // Which button was pressed is not passed on: Return and Escape both just remove the front box,
    // and the next one comes up.
    boxes_.pop_front();
    return true;
  }
  return false;
}

Notices::Notices(tamrel_host::Host& host) : host_(host) {
  // Those shown before the window opened (at start-up, by the setup) first.
  for (const tamrel_host::MessageBox& box : host.messages()) boxes_.push_back(box);
  // The callback holds this object's address, which is why the destructor takes it back and the
  // class cannot be copied. New boxes queue behind the one shown.
  host.on_message([this](const tamrel_host::MessageBox& box) { boxes_.push_back(box); });
}

Notices::~Notices() { host_.on_message(nullptr); }

void Notices::draw(tamrel_host::Host& host, WidgetLayout& layout) {
  const std::vector<std::string>& failures = host.failures();
  // failures_seen_ counts how far the host's list has been read, so a dismissed failure does not
  // come back. This relies on that list only growing.
  for (; failures_seen_ < failures.size(); ++failures_seen_) failures_.push_back(failures[failures_seen_]);

  if (!boxes_.empty()) {
    const tamrel_host::MessageBox& box = boxes_.front();
    ImGui::Separator();
    ImGui::Text("Message box: %s", box.title.c_str());
    ImGui::TextWrapped("%s", box.text.c_str());
    ImGui::TextDisabled("flags %d%s%s", static_cast<int>(box.flags), box.has_fifth ? ", " : "",
                        box.has_fifth ? box.fifth.c_str() : "");
    layout.item("message");
    layout.place("message=" + box.title + ": " + box.text, 0, 0, 0, 0);
    // Held by value, since closing the box below destroys what `box` refers to; after the loop
    // only `buttons` may be used.
    const BoxButtons buttons = box_buttons(box.flags);
    for (size_t i = 0; i < buttons.names.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      // Any button closes the box: the plug-in does not read the answer.
      if (ImGui::Button((buttons.names[i] + "##message").c_str())) {
        boxes_.pop_front();
        break;
      }
      layout.item(buttons.names[i]);
    }
    const std::string keys = "Return: " + buttons.names[buttons.on_return] +
                             ", Escape: " + (buttons.on_escape ? buttons.names[*buttons.on_escape] : "-");
    ImGui::TextDisabled("%s", keys.c_str());
    layout.place("message-keys=" + keys, 0, 0, 0, 0);
    // Counted after the buttons, so a box closed in this frame is already left out.
    if (boxes_.size() > 1) {
      ImGui::SameLine();
      ImGui::TextDisabled("  %zu more", boxes_.size() - 1);
    }
  }
  if (!failures_.empty()) {
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
    ImGui::TextUnformatted("Host strictness failure");
    ImGui::PopStyleColor();
    ImGui::BeginChild("failure", ImVec2(0, 160), true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(failures_.front().c_str());
    ImGui::EndChild();
    layout.item("failure");
    // Only the oldest failure is shown and dismissed; the next takes its place in the following
    // frame.
    if (ImGui::Button("Dismiss##failure")) failures_.pop_front();
    layout.item("Dismiss");
  }
}

}  // namespace tamrel_view
