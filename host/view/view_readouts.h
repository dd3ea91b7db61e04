// What the edit view tells in numbers, in the strip below it: the brush's radius and falloff as
// the plug-in names their handles, the point picked last, the point under the cursor with its
// weight, the number of points and the frame's time; why no weights are shown, when they are
// not. Over the view's bottom right corner, the legend of both ramps: the weights' grey and the
// brush's reach from blue to red.
#ifndef TAMREL_VIEW_VIEW_READOUTS_H
#define TAMREL_VIEW_VIEW_READOUTS_H

#include "edit_view.h"
#include "widget_layout.h"

namespace tamrel_view {

void draw_readouts(const EditView& view, double frame_ms, WidgetLayout& layout);

}  // namespace tamrel_view

#endif
