// The open-file dialog in the window, for the builds where the plug-in opens the stand-in
// host's dialog: what the plug-in asked for (its title and file filters), the folder's parent,
// folders and the files that fit the filter chosen (a double click opens a folder or a file), a
// file name field that takes a name or a path (a folder typed is opened), Open and Cancel.
// Return opens, Escape cancels.
#ifndef TAMREL_VIEW_FILE_DIALOG_H
#define TAMREL_VIEW_FILE_DIALOG_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tamrel_host/host.h"
#include "widget_layout.h"

union SDL_Event;

namespace tamrel_view {

class FileDialog {
 public:
  // Shows the dialog for this request, under this title.
  void start(const tamrel_host::DialogRecord& request, const std::string& title = "Open");
  // Takes Return and Escape from the window's events (ImGui 1.86 loses a key pressed and
  // released within one frame); true for an event the dialog took.
  bool event(const SDL_Event& event);
  void draw(WidgetLayout& layout);
  bool done() const { return done_; }
  // The file chosen, or none for a cancel.
  const std::optional<std::string>& answer() const { return answer_; }

 private:
  void accept();
  void list_folder();
  void enter(const std::filesystem::path& folder);

  std::string title_;
  std::vector<std::pair<std::string, std::string>> filters_;  // (description, patterns)
  int filter_ = 0;
  std::string path_;
  std::string folder_;
  std::vector<std::string> files_, folders_;
  bool done_ = true, focus_ = false;
  std::optional<std::string> answer_;
};

}  // namespace tamrel_view

#endif
