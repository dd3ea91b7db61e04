// The open-file dialog in the window: see file_dialog.h.
#include "file_dialog.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tamrel_view {

namespace {

// Whether a file name fits a pattern list such as "*.wt" or "*.*;*.txt".
bool fits(const std::string& name, const std::string& patterns) {
  // Each turn takes the piece between two semicolons, the last running to the end of the string.
  // For "*.wt;*.txt" the name "a.txt" fails the tail ".wt" and then fits ".txt". The comparison is
  // exact, so case counts.
  size_t begin = 0;
  while (begin <= patterns.size()) {
    size_t end = patterns.find(';', begin);
    if (end == std::string::npos) end = patterns.size();
    const std::string pattern = patterns.substr(begin, end - begin);
    if (pattern == "*.*" || pattern == "*") return true;
    // Only a leading star is a wildcard: the rest must match the end of the name letter for
    // letter. A pattern without a star matches nothing, not even a name equal to it.
    if (pattern.size() > 1 && pattern[0] == '*') {
      const std::string tail = pattern.substr(1);
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    begin = end + 1;
  }
  return false;
}

}  // namespace

void FileDialog::start(const tamrel_host::DialogRecord& request, const std::string& title) {
  title_ = title;
  filters_.clear();
  // The request lists descriptions and patterns in turn; a description left at the end without its
  // pattern is dropped.
  for (size_t i = 0; i + 1 < request.filter.size(); i += 2)
    filters_.emplace_back(request.filter[i], request.filter[i + 1]);
  // The request counts filters from 1, filter_ from 0: index 2 of three filters becomes 1. Index
  // 0, or one past the list, falls back to the first. This must be settled before list_folder(),
  // which reads filter_.
  filter_ = request.filter_index >= 1 && request.filter_index <= filters_.size()
                ? static_cast<int>(request.filter_index) - 1
                : 0;
  path_ = request.file_initial;
  // The error code keeps a failed lookup from throwing; the folder is then empty.
  std::error_code ec;
  folder_ = std::filesystem::current_path(ec).string();
  list_folder();
  done_ = false;
  focus_ = true;
  answer_.reset();
}

void FileDialog::list_folder() {
  files_.clear();
  folders_.clear();
  std::error_code ec;
  // A folder that cannot be opened yields no entries, so both lists stay empty and the dialog
  // remains usable.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    // Folders are listed whatever the filter says, so that the user can still walk through them to
    // a file that fits.
    if (entry.is_directory(ec)) {
      folders_.push_back(name);
    } else if (entry.is_regular_file(ec) &&
               (filters_.empty() || fits(name, filters_[static_cast<size_t>(filter_)].second))) {
      files_.push_back(name);
    }
  }
  // The iterator gives entries in no fixed order; sorting keeps the rows steady from one listing
  // to the next.
  std::sort(files_.begin(), files_.end());
  std::sort(folders_.begin(), folders_.end());
}

void FileDialog::enter(const std::filesystem::path& folder) {
  // Normalising folds the dots away: "/a/b/.." becomes "/a/", and the loop then trims it to "/a".
  // A bare root has no relative part, so it keeps its separator.
  folder_ = folder.lexically_normal().string();
  // "a/b/" and "a/b" are one folder: the name shown has no separator at its end.
  while (folder_.size() > 1 && (folder_.back() == '/' || folder_.back() == '\\') &&
         std::filesystem::path(folder_).has_relative_path())
    folder_.pop_back();
  // The name belonged to the folder just left; kept, it would be resolved against the new one.
  path_.clear();
  list_folder();
  focus_ = true;  // the name field takes the keys again
}

void FileDialog::accept() {
  if (path_.empty()) return;
  std::filesystem::path chosen(path_);
  // A relative name is taken from the folder shown, which may no longer be the process's working
  // folder.
  if (chosen.is_relative()) chosen = std::filesystem::path(folder_) / chosen;
  std::error_code ec;
  // A folder typed or chosen is opened, not answered.
  if (std::filesystem::is_directory(chosen, ec)) {
    enter(chosen);
    return;
  }
  answer_ = chosen.lexically_normal().string();
  done_ = true;
}

bool FileDialog::event(const SDL_Event& event) {
  if (done_ || event.type != SDL_KEYDOWN) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    accept();
    return true;
  }
  if (key == SDLK_ESCAPE) {
    // Done without an answer is how a caller tells a cancel from a choice.
    answer_.reset();
    done_ = true;
    return true;
  }
  return false;
}

void FileDialog::draw(WidgetLayout& layout) {
  // Leaving before Begin keeps Begin and End paired.
  if (done_) return;
  ImGui::SetNextWindowPos(ImVec2(100, 80));
  ImGui::SetNextWindowSize(ImVec2(600, 420));
  ImGui::Begin(title_.c_str(), nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
  ImGui::TextWrapped("Folder: %s", folder_.c_str());
  layout.place("folder=" + folder_, 0, 0, 0, 0);
  ImGui::BeginChild("files", ImVec2(0, 250), true);
  // The folder above, the folders in it, then its files that fit the filter.
  std::optional<std::filesystem::path> go;
  const std::filesystem::path here(folder_);
  if (here.has_relative_path()) {
    // Selectable reports a single click too; the second test lets only a double click move to
    // another folder.
    if (ImGui::Selectable("[..]", false, ImGuiSelectableFlags_AllowDoubleClick) && ImGui::IsMouseDoubleClicked(0))
      go = here.parent_path();
    layout.item("folder/..");
  }
  for (const std::string& name : folders_) {
    if (ImGui::Selectable(("[" + name + "]").c_str(), false, ImGuiSelectableFlags_AllowDoubleClick) &&
        ImGui::IsMouseDoubleClicked(0))
      go = here / name;
    layout.item("folder/" + name);
  }
  for (const std::string& name : files_) {
    if (ImGui::Selectable(name.c_str(), name == path_, ImGuiSelectableFlags_AllowDoubleClick)) {
      // A single click only fills the name field, and a double click also accepts. The row whose
      // name equals the field is highlighted, even when that name was typed.
      path_ = name;
      if (ImGui::IsMouseDoubleClicked(0)) accept();
    }
    layout.item("file/" + name);
  }
  ImGui::EndChild();
  // The move waits until the rows are drawn, because enter() refills the very lists the loops
  // above walk through.
  if (go) enter(*go);
  std::array<char, 1024> buffer{};
  // The buffer starts zeroed and at most 1023 bytes are copied, so the last one stays as the
  // terminator.
  std::strncpy(buffer.data(), path_.c_str(), buffer.size() - 1);
  if (focus_) {
    // The focus goes to the next widget, so this must stand directly before the name field.
    // Clearing the flag stops it from taking the focus back every frame.
    ImGui::SetKeyboardFocusHere();
    focus_ = false;
  }
  if (ImGui::InputText("File name", buffer.data(), buffer.size())) path_ = buffer.data();
  layout.item("File name");
  // Without filters there is nothing to index, and list_folder() then shows every regular file.
  if (!filters_.empty()) {
    const auto& current = filters_[static_cast<size_t>(filter_)];
    if (ImGui::BeginCombo("Files of type", current.first.c_str())) {
      for (size_t i = 0; i < filters_.size(); ++i) {
        if (ImGui::Selectable(filters_[i].first.c_str(), static_cast<int>(i) == filter_)) {
          filter_ = static_cast<int>(i);
          // The listing was made with the old filter, so it is read anew; the name in the field
          // stays.
          list_folder();
        }
      }
      ImGui::EndCombo();
    }
  }
  if (ImGui::Button("Open##dialog")) accept();
  layout.item("Open");
  ImGui::SameLine();
  if (ImGui::Button("Cancel##dialog")) {
    answer_.reset();
    done_ = true;
  }
  layout.item("Cancel");
  ImGui::End();
}

}  // namespace tamrel_view
