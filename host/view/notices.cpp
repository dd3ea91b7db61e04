// Message boxes and strictness failures: see notices.h.
#include "notices.h"

#include <imgui.h>

namespace tamrel_view {

// Queues the host's message boxes and failure texts, and shows the front of each queue until its
// button removes it. The constructor copies the boxes already recorded and then registers a
// callback for later ones; the callback holds this, so the destructor must unregister it.
Notices::Notices(tamrel_host::Host& host) : host_(host) {
  // Those shown before the window opened (at start-up, by the setup) first.
  for (const tamrel_host::MessageBox& box : host.messages()) boxes_.push_back(box);
  host.on_message([this](const tamrel_host::MessageBox& box) { boxes_.push_back(box); });
}

Notices::~Notices() { host_.on_message(nullptr); }

void Notices::draw(tamrel_host::Host& host, WidgetLayout& layout) {
  const std::vector<std::string>& failures = host.failures();
  // failures_seen_ counts what was already taken over, so a dismissed failure does not return:
  // with 2 seen and 5 recorded, entries 2 to 4 are added. This relies on the host's list only
  // growing.
  for (; failures_seen_ < failures.size(); ++failures_seen_) failures_.push_back(failures[failures_seen_]);

  if (!boxes_.empty()) {
    const tamrel_host::MessageBox& box = boxes_.front();
    ImGui::Separator();
    ImGui::Text("Message box: %s", box.title.c_str());
    ImGui::TextWrapped("%s", box.text.c_str());
    ImGui::TextDisabled("flags %d%s%s", static_cast<int>(box.flags), box.has_fifth ? ", " : "",
                        box.has_fifth ? box.fifth.c_str() : "");
    layout.item("message");
    // box refers to the front element, so nothing may read it after this removal.
    if (ImGui::Button("OK##message")) boxes_.pop_front();
    layout.item("OK");
    if (boxes_.size() > 1) {
      ImGui::SameLine();
      ImGui::TextDisabled("%zu more", boxes_.size() - 1);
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
    if (ImGui::Button("Dismiss##failure")) failures_.pop_front();
    layout.item("Dismiss");
  }
}

}  // namespace tamrel_view
