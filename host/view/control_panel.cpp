// The panel built from the host's control records: see control_panel.h.
#include "control_panel.h"

#include <imgui.h>

#include <string>

namespace tamrel_view {

using tamrel_host::ControlKind;
using tamrel_host::ControlRecord;
using tamrel_host::Handle;
using tamrel_host::Host;

// Does nothing while no panel is open. Controls the plug-in gave no callback are left out, and the
// others are called in the order of their records.
void refresh_panel(Host& host) {
  const Handle object = host.panel_object();
  if (object == nullptr) return;
  // Handles first: a callback may change the records.
  std::vector<Handle> controls;
  for (const ControlRecord& control : host.current_controls()) {
    if (control.callback != nullptr) controls.push_back(control.handle);
  }
  for (Handle control : controls) host.call_control(control, CON_EVENT_REFRESH, object);
}

namespace {

// A greyed control looks faded and takes a click only with Ctrl held.
class Greyed {
 public:
  // The fade multiplies the alpha in force, so 1.0 becomes 0.4. greyed_ stays fixed for the
  // object's life, which keeps the push here and the pop in the destructor paired.
  explicit Greyed(bool greyed) : greyed_(greyed) {
    if (greyed_) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.4f);
  }
  ~Greyed() {
    if (greyed_) ImGui::PopStyleVar();
  }
  // A copy would pop the style a second time.
  Greyed(const Greyed&) = delete;
  Greyed& operator=(const Greyed&) = delete;
  // Whether a click on the control is to operate it, and whether that is forced.
  bool takes_click(bool* force) const {
    *force = greyed_;
    // The force flag is set even when the click is refused, so it means something only after a
    // true result.
    return !greyed_ || ImGui::GetIO().KeyCtrl;
  }

 private:
  bool greyed_;
};

std::string object_label(const Host& host, Handle object) {
  return object == nullptr ? std::string("(none)") : host.object_name(object);
}

void draw_control(Host& host, UserActions& actions, const Deferred& defer, WidgetLayout& layout,
                  const ControlRecord& control) {
  const std::string label = control.label;
  // ImGui shows only what stands before "##" but hashes the whole string, so two controls with the
  // same label keep separate identities.
  const std::string id = label + "##" + std::to_string(reinterpret_cast<uintptr_t>(control.handle));
  const Greyed greyed(!control.enabled);
  if (!control.enabled) layout.place("greyed/" + label, 0, 0, 0, 0);  // for scripts
  bool force = false;
  switch (control.kind) {
    case ControlKind::Button:
      // The widget comes first in the condition: it must be drawn each frame, clicked or not. The
      // action runs after the frame, so it holds its own copies of label and force, while actions
      // is held by reference and must still exist then.
      if (ImGui::Button(id.c_str()) && greyed.takes_click(&force))
        defer([&actions, label, force] { actions.press(label, force); });
      layout.item(label);
      break;
    case ControlKind::BoolButton: {
      // Checkbox flips this local copy, not the record; after a refused click the next frame shows
      // the record's value again.
      bool on = control.int_value != 0;
      if (ImGui::Checkbox(id.c_str(), &on) && greyed.takes_click(&force))
        defer([&actions, label, on, force] { actions.toggle(label, on, force); });
      layout.item(label);
      break;
    }
    case ControlKind::String:
      ImGui::TextUnformatted(label.c_str());
      // The plug-in's text goes through "%s" so that a percent sign in it is not read as a format.
      ImGui::TextWrapped("%s", control.string_value.c_str());
      layout.item(label);
      layout.place(label + "=" + control.string_value, 0, 0, 0, 0);  // what it shows, for scripts
      break;
    case ControlKind::ObjectPopup: {
      if (ImGui::BeginCombo(id.c_str(), object_label(host, control.object_value).c_str())) {
        // The null handle leads the list, so "(none)" can be chosen too.
        std::vector<Handle> choices{nullptr};
        for (Handle o : host.objects()) choices.push_back(o);
        for (Handle o : choices) {
          const std::string name = object_label(host, o);
          if (ImGui::Selectable(name.c_str(), o == control.object_value) && greyed.takes_click(&force))
            defer([&actions, label, o, force] { actions.choose(label, o, force); });
          std::string item = label;
          item += '/';
          item += name;
          layout.item(item);
        }
        ImGui::EndCombo();
      }
      layout.item(label);
      layout.place(label + "=" + object_label(host, control.object_value), 0, 0, 0, 0);  // what it shows
      break;
    }
  }
}

}  // namespace

void draw_control_panel(Host& host, UserActions& actions, const Deferred& defer, WidgetLayout& layout) {
  const Handle object = host.panel_object();
  if (object == nullptr) {
    ImGui::TextDisabled("No panel: give an object the effect, or open its panel.");
    return;
  }
  ImGui::Text("Panel of %s", host.object_name(object).c_str());
  Handle block = nullptr;
  for (const ControlRecord& control : host.current_controls()) {
    // A heading is drawn at each change of block: controls in blocks A, A, B get two. Leading
    // controls with a null block get none, since block starts null.
    if (control.block != block) {
      block = control.block;
      std::string name = "(no block)";
      for (const tamrel_host::BlockRecord& record : host.blocks()) {
        if (record.handle == block) name = record.name;
      }
      ImGui::Spacing();
      ImGui::Separator();
      ImGui::TextUnformatted(name.c_str());
    }
    draw_control(host, actions, defer, layout, control);
  }
}

}  // namespace tamrel_view
