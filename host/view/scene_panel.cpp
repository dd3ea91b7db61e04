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
  std::array<char, 1024> buffer{};
  std::strncpy(buffer.data(), text->c_str(), buffer.size() - 1);
  if (ImGui::InputText(id, buffer.data(), buffer.size())) *text = buffer.data();
}

}  // namespace

ScenePanel::ScenePanel(std::string scene_path) : scene_path_(std::move(scene_path)) {
  std::error_code ec;
  start_folder_ = std::filesystem::current_path(ec).string();
}

std::string ScenePanel::from_start(const std::string& path) const {
  const std::filesystem::path written(path);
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
                host.mesh(object).points.size());
    ImGui::PopID();
  }

  path_field("##obj", &obj_path_);
  layout.item("obj-path");
  ImGui::SameLine();
  if (ImGui::Button("Add OBJ")) {
    defer([this, &actions] {
      std::string error;
      status_ = actions.add_obj_object(from_start(obj_path_), &error) ? std::string()
                                                                      : "cannot read " + obj_path_ + ": " + error;
    });
  }
  layout.item("Add OBJ");

  path_field("##scene", &scene_path_);
  layout.item("scene-path");
  ImGui::SameLine();
  if (ImGui::Button("Save")) {
    defer([this, &actions] {
      std::string error;
      status_ = actions.save(from_start(scene_path_), &error) ? "saved " + scene_path_ : "cannot save: " + error;
    });
  }
  layout.item("Save");
  ImGui::SameLine();
  if (ImGui::Button("Load")) {
    defer([this, &actions] {
      std::string error;
      status_ = actions.load(from_start(scene_path_), &error) ? "loaded " + scene_path_ : "cannot load: " + error;
    });
  }
  layout.item("Load");
  if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
}

}  // namespace tamrel_view
