// The edit view's numbers and legend: see view_readouts.h.
#include "view_readouts.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "view_window.h"

namespace tamrel_view {

namespace {

// A control handle's name as the plug-in gave it ("Radius: 0.500000"), or a word for none yet.
std::string brush_value(const std::string& name, const char* prefix) {
  if (name.empty()) return "-";
  // Position 0 limits the search to the start of the name, so a prefix further in doesn't count.
  if (name.rfind(prefix, 0) == 0) return name.substr(std::string(prefix).size());
  return "(named after its first drag)";
}

ImU32 colour(float r, float g, float b) {
  // Clamping comes before scaling because the brush ramp goes out of range: its red at v = 0.75 is
  // 1.5, which becomes 255.
  const auto c = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(c(r), c(g), c(b), 255);
}

// A ramp from 0 to 1 left to right, in steps, with its numbers under it.
template <typename Ramp>
void draw_ramp(ImDrawList* draw, ImVec2 at, float width, const char* title, Ramp ramp) {
  draw->AddText(at, IM_COL32(220, 220, 220, 255), title);
  const float top = at.y + 16, height = 12;
  constexpr int kSteps = 32;
  for (int k = 0; k < kSteps; ++k) {
    // Each step's right edge is the next one's left edge, in place and in colour, so the ramp has
    // no gaps or jumps.
    const float v0 = static_cast<float>(k) / kSteps, v1 = static_cast<float>(k + 1) / kSteps;
    draw->AddRectFilledMultiColor(ImVec2(at.x + width * v0, top), ImVec2(at.x + width * v1, top + height), ramp(v0),
                                  ramp(v1), ramp(v1), ramp(v0));
  }
  draw->AddRect(ImVec2(at.x - 1, top - 1), ImVec2(at.x + width + 1, top + height + 1), IM_COL32(150, 152, 160, 255));
  const char* numbers[] = {"0", "0.5", "1"};
  for (int k = 0; k < 3; ++k) {
    // The shift grows with k: "0" starts at the left edge, "0.5" is centred on the middle and "1"
    // ends at the right edge.
    const float x =
        at.x + width * 0.5f * static_cast<float>(k) - ImGui::CalcTextSize(numbers[k]).x * 0.5f * static_cast<float>(k);
    draw->AddText(ImVec2(x, top + height + 2), IM_COL32(200, 200, 200, 255), numbers[k]);
  }
}

}  // namespace

// Needs a started ImGui frame, so it belongs in the `draw` callback of ViewWindow::frame().
void draw_readouts(const EditView& view, double frame_ms, WidgetLayout& layout) {
  ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(kViewHeight)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kViewWidth), static_cast<float>(kWindowHeight - kViewHeight)));
  ImGui::Begin("Readouts", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings);
  const std::string radius = brush_value(view.radius_name(), "Radius: ");
  const std::string falloff = brush_value(view.falloff_name(), "Falloff: ");
  const std::string picked = view.picked() ? std::to_string(*view.picked()) : std::string("-");
  std::string under = "-";
  if (const std::optional<PointReadout> point = view.hovered()) {
    char weight[32];
    // NaN marks a point without a weight and is caught before it could be printed as a number.
    if (std::isnan(point->weight)) {
      std::snprintf(weight, sizeof weight, "no weight");
    } else {
      std::snprintf(weight, sizeof weight, "weight %.6g", static_cast<double>(point->weight));
    }
    under = std::to_string(point->index) + ", " + weight;
  }
  const std::string brush = "radius " + radius + "  falloff " + falloff + "  picked " + picked;
  ImGui::TextUnformatted(brush.c_str());
  // item() takes the rectangle of the ImGui item drawn last, so it has to follow its text
  // directly.
  layout.item("readout/brush");
  // An entry of zero size carries the text itself to the layout file.
  layout.place("readout/brush=" + brush, 0, 0, 0, 0);
  std::string second = "under the cursor " + under + "  points " + std::to_string(view.point_count());
  char time[40];
  std::snprintf(time, sizeof time, "  frame %.1f ms", frame_ms);
  // The time goes only into the drawn text: in a layout name it would make the file change with
  // nearly every frame.
  second += time;
  if (!view.weights().why_not().empty()) second += "  no shading: " + view.weights().why_not();
  if (!view.shading()) second += "  shading off (W)";
  ImGui::TextUnformatted(second.c_str());
  layout.item("readout/point");
  layout.place("readout/point=" + under, 0, 0, 0, 0);
  // "on" takes both the switch and known weights.
  layout.place(std::string("readout/shading=") + (view.shading() && view.weights().known() ? "on" : "off"), 0, 0, 0, 0);
  ImGui::End();

  // The legend, over the view's bottom right corner (the mesh is framed clear of it).
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const float width = 140, top = static_cast<float>(kViewHeight) - 46, right = static_cast<float>(kViewWidth) - 6;
  // Across: 8 margin, 140 ramp, 18 gap, 140 ramp, 8 margin, 314 in all.
  const float left = right - 2 * width - 34;
  draw->AddRectFilled(ImVec2(left, top - 4), ImVec2(right, top + 44), IM_COL32(20, 22, 26, 220));
  draw_ramp(draw, ImVec2(left + 8, top), width, "weight", [](float v) { return colour(v, v, v); });
  // The same formula as weight_color() in the plug-in, so the two must change together: 0 is blue,
  // 0.5 gives (1, 0, 0.5), 1 is red.
  draw_ramp(draw, ImVec2(left + 26 + width, top), width, "brush reach",
            [](float v) { return colour(2 * v, 0, 1 - v); });
  layout.place("legend", left, top - 4, right - left, 48);
}

}  // namespace tamrel_view
