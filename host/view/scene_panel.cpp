// The scene part of the side bar: see scene_panel.h.
#include "scene_panel.h"

#include <imgui.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tamrel_view {

using tamrel_host::Handle;

namespace {

// A text field over a std::string; ImGui 1.86 edits a fixed buffer.
void path_field(const char* id, std::string* text) {
  // Holds 1023 bytes and the closing zero; the string is written back only on an edit, so a longer
  // path is not cut merely by being drawn.
  std::array<char, 1024> buffer{};
  std::strncpy(buffer.data(), text->c_str(), buffer.size() - 1);
  if (ImGui::InputText(id, buffer.data(), buffer.size())) *text = buffer.data();
}

}  // namespace

ScenePanel::ScenePanel(std::string scene_path) : scene_path_(std::move(scene_path)) {
  std::error_code ec;
  // On failure the folder stays empty, and from_start then returns paths as written.
  start_folder_ = std::filesystem::current_path(ec).string();
}

std::string ScenePanel::from_start(const std::string& path) const {
  const std::filesystem::path written(path);
  // Started in /work, "a.obj" becomes /work/a.obj, while an absolute path passes unchanged.
  if (written.is_absolute() || start_folder_.empty()) return path;
  return (std::filesystem::path(start_folder_) / written).string();
}

void ScenePanel::draw(tamrel_host::Host& host, UserActions& actions, const Deferred& defer, WidgetLayout& layout) {
  ImGui::TextUnformatted("Objects");
  for (Handle object : host.objects()) {
    const std::string& name = host.object_name(object);
    ImGui::PushID(name.c_str());
    const bool effect = host.has_effect(object);
    if (ImGui::SmallButton(effect ? "Remove effect" : "Add effect")) {
      defer([&actions, object, effect] {
        if (effect) {
          actions.remove_effect(object);
        } else {
          actions.add_effect(object);
        }
      });
    }
    layout.item("effect/" + name);
    ImGui::SameLine();
    if (ImGui::SmallButton("Panel")) defer([&actions, object] { actions.open_panel(object); });
    layout.item("panel/" + name);
    ImGui::SameLine();
    ImGui::Text("%s%s (%zu points)", name.c_str(), host.panel_object() == object ? " *" : "",
                host.mesh(object).point_count());
    ImGui::PopID();
  }

  using FileAction = bool (UserActions::*)(const std::string&, std::string*);
  // A button that runs a file action on a field's path after the frame, and tells how it went.
  const auto file_button = [&](const char* label, const std::string& path, FileAction action, const char* done) {
    if (ImGui::Button(label)) {
      defer([this, &actions, path, action, done] {
        std::string error;
        status_ = (actions.*action)(from_start(path), &error) ? done + path : error;
      });
    }
    layout.item(label);
  };
  // Room beside the field for both of its buttons and the layer's field.
  ImGui::SetNextItemWidth(ImGui::CalcItemWidth() - 160);
  path_field("##obj", &obj_path_);
  layout.item("obj-path");
  ImGui::SameLine();
  file_button("Add OBJ", obj_path_, &UserActions::add_obj_object, "added ");
  ImGui::SameLine();
  // An LWO object of several layers takes its layer's number from the field beside the button.
  if (ImGui::Button("Add LWO")) {
    defer([this, &actions, path = obj_path_, layer = lwo_layer_] {
      std::string error;
      status_ = actions.add_lwo_object(from_start(path), layer, &error) ? "added " + path : error;
    });
  }
  layout.item("Add LWO");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(50);
  path_field("layer##lwo", &lwo_layer_);
  layout.item("lwo-layer");
  path_field("##scene", &scene_path_);
  layout.item("scene-path");
  ImGui::SameLine();
  file_button("Save", scene_path_, &UserActions::save, "saved ");
  ImGui::SameLine();
  file_button("Load", scene_path_, &UserActions::load, "loaded ");
  if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
}

}  // namespace tamrel_view
