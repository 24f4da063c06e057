// The root search behind the grammar's solve(f, x, x0).
#pragma once

#include <functional>
#include <string>

// The function searched: its value at a point into *value; false when the
// value is not a finite number.
using kov_RootFunction = std::function<bool(double point, double* value)>;

// Newton's method from x0 with a difference slope, ending on a root only:
// a point where f is exactly 0 (the one of fewest digits among the doubles
// where it is, when there are several: 0 if it is one), or one of two neighbouring doubles between
// which f changes sign. A small |f| makes no root: where Newton's steps are done, the doubles
// beside the last point are searched for a zero or a sign change, and a search that finds none says
// so in *error (the variable's name and the least |f| met in its words). An f that reads 0 from
// some point to the end of the doubles (e^-x), or that leaves a range of zeros faster than any
// power (e^(-1/x^2)), reads so by underflow or rounding and is refused too. Where the slope reads 0
// at every step, a step that found f of the other sign brackets the root (exp(x) - 1e300 at 0).
// iterations bounds the Newton steps; a step below tolerance times |x|
// ends them.
bool kov_findRoot(const kov_RootFunction& f, double x0, int iterations, double tolerance,
                  const std::string& name, double* root, std::string* error);
