// The sizes a uniform mesh may take. A uniform mesh is built with one of
// these point counts, the first at least as large as the count asked for;
// the run raises its count along the same ladder when it needs more points.
// The engine builds the mesh with it and the editor shows the count the
// engine will use, so both read this one list.
#pragma once

#include <iterator>

inline constexpr int KOV_MESH_LADDER[] = {50,   100,   200,   300,   400,   500,   600,  700,  800,
                                          900,  1000,  2000,  3000,  4000,  5000,  6000, 7000, 8000,
                                          9000, 10000, 12000, 14000, 16000, 18000, 20000};
inline constexpr int KOV_MESH_LADDER_SIZE = static_cast<int>(std::size(KOV_MESH_LADDER));

// The count a uniform mesh takes for the count asked: the device's limits
// outside them, else the next size of the ladder.
constexpr int kov_uniformMeshPoints(int asked, int fewest, int most)
{
    if (asked <= fewest) {
        return fewest;
    }
    if (asked >= most) {
        return most;
    }
    for (int size : KOV_MESH_LADDER) {
        if (size >= asked) {
            return size;
        }
    }
    return most;
}
