// ekResultTags: the tag flags that name the result files of a run and the
// kinds of sweep file. The simulator takes them as its own names
// (ekSimulator::TAG_JV), so callers and the writers share one list.
#pragma once

struct ekResultTags {
    // Tag flags of the result files (the first bit found names the tag).
    static constexpr int TAG_DE = 0x10;
    static constexpr int TAG_EE = 0x100;
    static constexpr int TAG_EN = 0x200;
    static constexpr int TAG_JV = 0x1000;
    static constexpr int TAG_CV = 0x2000;
    static constexpr int TAG_QW = 0x4000;
    static constexpr int TAG_CF = 0x8000;
    static constexpr int TAG_PV = 0x10000;  // photovoltaic figures
    static constexpr int TAG_PC = 0x20000;  // photocurrent (highest EQE)
    // Kinds of saveSweep.
    static constexpr int SWEEP_JV = 1;
    static constexpr int SWEEP_CV = 2;
    static constexpr int SWEEP_QW = 3;
};
