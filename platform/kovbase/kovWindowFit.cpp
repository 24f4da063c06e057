// Where a window goes on the screen it opens on.
#include "kovWindowFit.h"

#include <algorithm>

namespace {

// One axis: the span no longer than the room (nor shorter than the least
// the room allows), the start moved onto the room.
void fitSpan(int start, int span, int roomStart, int room, int least, int* fittedStart,
             int* fittedSpan)
{
    room = std::max(room, 0);
    const int shortest = std::clamp(least, 0, room);
    *fittedSpan = std::clamp(span, shortest, room);
    *fittedStart = std::clamp(start, roomStart, roomStart + room - *fittedSpan);
}

}  // namespace

kov_Rect kov_fitWindow(const kov_Rect& window, const kov_Rect& area, int minWidth, int minHeight)
{
    kov_Rect fitted;
    fitSpan(window.x, window.width, area.x, area.width, minWidth, &fitted.x, &fitted.width);
    fitSpan(window.y, window.height, area.y, area.height, minHeight, &fitted.y, &fitted.height);
    return fitted;
}
