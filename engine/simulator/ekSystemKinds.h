// ekSystemKinds: the kinds of nonlinear system the iteration driver solves
// (ekSimulator::solveSystem): the three Gummel equations (tridiagonal, N
// unknowns) and the coupled Newton system (3N unknowns, band Jacobian).
#pragma once

struct ekSystemKinds {
    static constexpr int SYSTEM_POISSON = 1;
    static constexpr int SYSTEM_ELECTRON = 2;
    static constexpr int SYSTEM_HOLE = 3;
    static constexpr int SYSTEM_NEWTON = 5;
};
