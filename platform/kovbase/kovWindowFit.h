// Where a window goes on the screen it opens on: every program of the suite
// (the calculator, the device editor, kovraplot) opens its windows at a
// stored or chosen size, which may come from a larger screen than the one
// it opens on now.
#pragma once

// A rectangle on the screen in pixels: the top-left corner and the size.
struct kov_Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline bool operator==(const kov_Rect& a, const kov_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The window (its frame included) fitted into the area a screen leaves to
// windows (its panels excluded): no wider or taller than the area, never
// below the minimum size while the area has room for it, and moved the
// least way that puts it wholly on the area. A stored size of 2000x1500 on
// a 1024x768 screen opened centred at -488,-366, its menus and keypad out
// of reach; it opens at the area's corner at the area's size instead.
kov_Rect kov_fitWindow(const kov_Rect& window, const kov_Rect& area, int minWidth, int minHeight);
