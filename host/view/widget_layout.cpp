// Where the view drew its widgets: see widget_layout.h.
#include "widget_layout.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tamrel_view {

WidgetLayout::WidgetLayout(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  path_ = ec ? path : absolute.string();
}

void WidgetLayout::item(const std::string& name) {
  if (path_.empty()) return;
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  place(name, min.x, min.y, max.x - min.x, max.y - min.y);
}

void WidgetLayout::place(const std::string& name, double x, double y, double width, double height) {
  if (path_.empty()) return;
  std::string spaced = name;
  for (char& c : spaced) {
    if (c == ' ' || c == '\n') c = '_';
  }
  frame_ += spaced + " " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) + " " +
            std::to_string(std::lround(width)) + " " + std::to_string(std::lround(height)) + "\n";
}

void WidgetLayout::end_frame() {
  if (path_.empty()) return;
  if (frame_ != written_) {
    // Whole or not at all: a script polling the file never reads half of it.
    const std::string scratch = path_ + ".new";
    {
      std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
      out << frame_;
    }
    // Where the old file cannot be replaced just now (Windows keeps a file that is being read),
    // the next frame tries again.
    std::remove(path_.c_str());
    if (std::rename(scratch.c_str(), path_.c_str()) == 0) {
      written_ = frame_;
    } else if (!warned_) {
      std::perror(("tamrel-view: " + path_).c_str());
      warned_ = true;
    }
  }
  frame_.clear();
}

}  // namespace tamrel_view
