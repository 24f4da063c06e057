// A window fitted into the area of the screen it opens on: size held to the
// area (and to the minimum while there is room), position moved onto it.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "kovWindowFit.h"

// Found by argument lookup beside kov_Rect, for the failure messages.
static std::ostream& operator<<(std::ostream& out, const kov_Rect& r)
{
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace {

TEST(KovWindowFit, SizeAndPlaceAreHeldToTheArea)
{
    const kov_Rect small{0, 0, 1024, 768};
    const kov_Rect panelled{0, 28, 1366, 740};   // a panel above
    const kov_Rect second{1920, 0, 1280, 1024};  // a screen right of another
    const struct {
        const char* what;
        kov_Rect window, area;
        int minWidth, minHeight;
        kov_Rect fitted;
    } cases[] = {
        {"a stored size from a larger screen, centred",
         {-488, -366, 2000, 1500},
         small,
         362,
         302,
         {0, 0, 1024, 768}},
        {"a window that fits stays", {100, 50, 480, 340}, small, 362, 302, {100, 50, 480, 340}},
        {"past the right and bottom edges",
         {900, 700, 480, 340},
         small,
         362,
         302,
         {544, 428, 480, 340}},
        {"above a panel", {10, 0, 480, 340}, panelled, 362, 302, {10, 28, 480, 340}},
        {"taller than the area below a panel",
         {0, 0, 800, 900},
         panelled,
         362,
         302,
         {0, 28, 800, 740}},
        {"on the other screen", {0, 0, 1200, 800}, second, 362, 302, {1920, 0, 1200, 800}},
        {"below the minimum", {20, 20, 100, 50}, small, 362, 302, {20, 20, 362, 302}},
        {"a minimum larger than the area",
         {0, 0, 300, 200},
         {0, 0, 320, 240},
         362,
         302,
         {0, 0, 320, 240}},
        {"kovraplot's 1200x800 on 1024x768", {0, 0, 1200, 800}, small, 0, 0, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kov_fitWindow(c.window, c.area, c.minWidth, c.minHeight), c.fitted) << c.what;
    }
}

// Whatever the window, the fitted one lies wholly on the area; one that
// already did is left as it was.
TEST(KovWindowFit, EveryFittedWindowLiesOnTheArea)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(-3000, 3000), size(1, 4000), minimum(0, 900);
    for (int i = 0; i < 2000; ++i) {
        const kov_Rect area{place(random), place(random), size(random), size(random)};
        const kov_Rect window{place(random), place(random), size(random), size(random)};
        const kov_Rect fitted = kov_fitWindow(window, area, minimum(random), minimum(random));
        EXPECT_GE(fitted.x, area.x) << window << " on " << area;
        EXPECT_GE(fitted.y, area.y) << window << " on " << area;
        EXPECT_LE(fitted.x + fitted.width, area.x + area.width) << window << " on " << area;
        EXPECT_LE(fitted.y + fitted.height, area.y + area.height) << window << " on " << area;
        const bool inside = window.x >= area.x && window.y >= area.y &&
                            window.x + window.width <= area.x + area.width &&
                            window.y + window.height <= area.y + area.height;
        if (inside) {
            EXPECT_EQ(kov_fitWindow(window, area, 0, 0), window) << window << " on " << area;
        }
    }
}

}  // namespace
