// The iteration loop behind every nonlinear solve: assemble, solve the
// linearised system, apply the (damped) update, compare the largest update
// with the tolerance; on failure loosen the tolerance and start again.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include "ekLimits.h"
#include "ekBandMatrix.h"
#include "ekCurrentBalance.h"
#include "ekFormat.h"
#include "ekDamping.h"
#include "ekLinearDrivers.h"
#include "ekLinearSolver.h"
#include "ekResultWriter.h"
#include "ekSolverOptions.h"
#include "ekSimulator.h"
#include "ekSolvePasses.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Regularisation of an equilibrium step that does not descend: the
// multiple of the Jacobian's diagonal added, from the first to the last,
// growing by the factor.
constexpr double REGULARISATION_FIRST = 1e-10;
constexpr double REGULARISATION_LAST = 1e6;
constexpr double REGULARISATION_GROWTH = 100.0;
// A line search that takes less than this part of a descent step tries
// steps regularised from the first multiple on, growing by the factor.
constexpr double SHORT_STEP = 0.1;
constexpr double SHORT_REGULARISATION_FIRST = 1e-3;
constexpr double SHORT_REGULARISATION_GROWTH = 10.0;

// A tridiagonal system as assembled, kept so that it can be solved again
// with a multiple of its diagonal added (the line search assembles its
// trial points into the same arrays).
struct AssembledSystem {
    std::vector<double> lower, diag, upper, rhs;
    void keep(const double* lo, const double* di, const double* up, const double* b, int n)
    {
        lower.assign(lo, lo + n);
        diag.assign(di, di + n);
        upper.assign(up, up + n);
        rhs.assign(b, b + n);
    }
    void restore(double* lo, double* di, double* up, double* b, int n, double lambda) const
    {
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            lo[i] = lower[k];
            di[i] = diag[k] * (1.0 + lambda);
            up[i] = upper[k];
            b[i] = rhs[k];
        }
    }
};

// The Poisson solve counts as the equilibrium one below this bias (Vt).
using ekLimits::EQUILIBRIUM_BIAS;

std::atomic<long> newtonSteps{0};

bool isKnownKind(int kind)
{
    return kind == ekSimulator::SYSTEM_POISSON || kind == ekSimulator::SYSTEM_ELECTRON ||
           kind == ekSimulator::SYSTEM_HOLE || kind == ekSimulator::SYSTEM_NEWTON;
}

void logLadderLine(nuSigma* sigma, const wchar_t* what, int number, double tol, double damp)
{
    wchar_t head[64];
    std::swprintf(head, 64, L"[DEBUG]   %ls %d: tol = ", what, number);
    std::wstring line = head;
    line += nu_numberText(tol);
    line += L" damp = ";
    line += nu_numberText(damp);
    line += L"\n";
    if (line.size() > 255) {
        line.resize(255);
    }
    sigma->update(line.c_str(), 0);
}

}  // namespace

int ekSimulator::solveSystem(int kind, double* x, double* residual, double* other1, double* other2,
                             int n, int maxIter, double** previous, double** start, double** update,
                             double** rhs, ekBandMatrix** jacobian, double** lower, double** diag,
                             double** upper)
{
    if (sigma == nullptr || param == nullptr) {
        return 0;
    }
    if (n < 1 || x == nullptr || residual == nullptr || maxIter < 1 || maxIter > param->maxiter) {
        return 0;
    }
    if (previous == nullptr || start == nullptr || update == nullptr || rhs == nullptr ||
        jacobian == nullptr || lower == nullptr || diag == nullptr || upper == nullptr) {
        return 0;
    }
    if (*previous == nullptr || *start == nullptr || *update == nullptr || *rhs == nullptr ||
        !isKnownKind(kind)) {
        return 0;
    }
    const bool newtonMethod = param->method == nuParam::METHOD_NEWTON;
    if (*jacobian == nullptr && newtonMethod) {
        if (!allocSystem(previous, start, update, rhs, jacobian, lower, diag, upper) &&
            sigma->err != 0) {
            return 0;
        }
    }
    if (!(newtonMethod && *jacobian != nullptr) &&
        (*lower == nullptr || *diag == nullptr || *upper == nullptr)) {
        return 0;
    }
    // The coupled system needs its band Jacobian, sized for it.
    if (kind == SYSTEM_NEWTON && (*jacobian == nullptr || (*jacobian)->size() != n)) {
        return 0;
    }
    const double t0 = param->reltol;
    if (!(t0 > 0.0 && t0 <= 1.0)) {
        return 0;
    }
    double t = t0;

    double* xPrev = *previous;
    double* xStart = *start;
    double* dx = *update;
    double* b = *rhs;
    const bool triDiagonal = kind != SYSTEM_NEWTON;
    for (int i = 0; i < n; ++i) {
        xPrev[i] = xStart[i] = x[i];
        dx[i] = b[i] = 0.0;
        if (triDiagonal) {
            (*lower)[i] = (*diag)[i] = (*upper)[i] = 0.0;
        }
    }
    const bool atEquilibrium = kind == SYSTEM_POISSON && std::fabs(Va) < EQUILIBRIUM_BIAS;
    // The equilibrium (Poisson alone at 0 V, many iterations) takes whole
    // Newton steps shortened by a line search instead of a damping, and
    // its callers continue a pass that ran out of iterations rather than
    // loosen the tolerance and start again.
    const bool lineSearch = atEquilibrium && maxIter > 1;
    std::vector<double> base;
    AssembledSystem assembled;
    if (lineSearch) {
        base.assign(static_cast<size_t>(n), 0.0);
    }

    char options[128];
    std::memset(options, 0, sizeof options);
    makeSolverOptions(options);
    char* logged = iteration.loggedOptions;
    if (sigma->debug && std::strcmp(options, logged) != 0) {
        std::memcpy(logged, options, sizeof iteration.loggedOptions);
        wchar_t line[192];
        std::swprintf(line, 192, L"[DEBUG]   linear solver options: %s\n", options);
        sigma->update(line, 0);
    }
    if (nuParam::ARRLEN < 1) {
        return 0;
    }
    const bool directTriDiag = (param->solver & nuParam::SOLVER_MASK) == nuParam::SOLVER_TRIDIAG;
    const SystemAssembler newton =
        newtonAssembler != nullptr ? newtonAssembler : &ekSimulator::transportNewton;

    iteration.linearFailed = false;
    const bool forcedSingular = singularBias && !atEquilibrium && singularBias(Va * this->norm.Vt);
    for (int pass = 0;; ++pass) {
        int count = 0;
        iteration.appliedTolerance = std::max(iteration.appliedTolerance, t);
        for (int k = 0; k < maxIter; ++k) {
            double norm = 0.0;
            double* lo = triDiagonal ? *lower : nullptr;
            double* di = triDiagonal ? *diag : nullptr;
            double* up = triDiagonal ? *upper : nullptr;
            switch (kind) {
            case SYSTEM_POISSON:
                transportPoisson(x, residual, b, lo, di, up, *jacobian, other1, other2, n, &norm);
                break;
            case SYSTEM_ELECTRON:
                transportElectron(x, residual, b, lo, di, up, *jacobian, other1, other2, n, &norm);
                break;
            case SYSTEM_HOLE:
                transportHole(x, residual, b, lo, di, up, *jacobian, other1, other2, n, &norm);
                break;
            default:
                ++newtonSteps;
                // transportNewton writes every entry of the band; another
                // assembler adds to a cleared one.
                if (newton != &ekSimulator::transportNewton) {
                    (*jacobian)->clear();
                }
                (this->*newton)(x, residual, b, *lower, *diag, *upper, *jacobian, other1, other2, n,
                                &norm);
                break;
            }

            // The drivers leave x, previous and update untouched unless the
            // solve succeeded and every new value is finite.
            double error = 1.0;
            int iterations = 0;
            bool solved = false;
            bool noMemory = false;
            if (lineSearch) {
                std::copy(x, x + n, base.begin());
            }
            const double damp = lineSearch ? 0.0 : param->damp;
            auto solveLinear = [&]() {
                if (forcedSingular) {
                    solved = false;
                } else if (triDiagonal && directTriDiag) {
                    solved = nu_solveTriDiag(lo, di, up, b, dx, xPrev, x, n, &iterations, &error,
                                             &noMemory);
                } else {
                    const int status =
                        triDiagonal
                            ? ek_solveTriDiagLis(lo, di, up, b, dx, xPrev, x, n, &iterations,
                                                 &error, options, damp, param->dampMode)
                            : ek_solveNewtonLis(*jacobian, b, dx, xPrev, x, n, &iterations, &error,
                                                maxIter, t, options, damp, param->dampMode);
                    solved = status == EK_LINSOLVE_OK;
                    noMemory = status == EK_LINSOLVE_NO_MEMORY;
                }
            };
            if (lineSearch) {
                assembled.keep(lo, di, up, b, n);
            }
            // The assembled system with lambda times its diagonal added,
            // solved from the iterate again.
            auto solveRegularised = [&](double lambda) {
                assembled.restore(lo, di, up, b, n, lambda);
                std::copy(base.begin(), base.end(), x);
                std::copy(base.begin(), base.end(), xPrev);
                solveLinear();
            };
            solveLinear();
            // The Newton step could not be solved, only a regularised one:
            // its size says nothing of how far the solution is.
            const bool onlyRegularised = !solved && !noMemory && lineSearch;
            if (onlyRegularised) {
                // A Jacobian singular to the precision of the numbers (a
                // cold layer without carriers next to finely meshed ones)
                // is made definite by a multiple of its diagonal: the
                // smallest one whose system solves gives the step.
                for (double lambda = REGULARISATION_FIRST; !solved && lambda <= REGULARISATION_LAST;
                     lambda *= REGULARISATION_GROWTH) {
                    solveRegularised(lambda);
                }
            }
            if (solved && lineSearch) {
                // x holds the whole step; the search may take part of it.
                double length = equilibriumStepLength(base.data(), dx, residual, x, other1, other2,
                                                      n, lo, di, up);
                // The Newton step's size is the iteration's error whatever
                // step is taken: a regularised step may be short where the
                // iteration is far from converged.
                const double newtonError = error;
                // A step that does not lower the energy was solved from a
                // Jacobian singular to the precision of the numbers: at a
                // low temperature a flat start leaves every layer without
                // carriers (their densities some e^-100 of the dopants'),
                // so between contacts that fix no potential nothing but
                // those densities ties the level of the whole potential. A
                // multiple of the diagonal added to the Jacobian makes it
                // definite, and its step a descent one; the multiple grows
                // until it is.
                for (double lambda = REGULARISATION_FIRST;
                     length < 0.0 && lambda <= REGULARISATION_LAST;
                     lambda *= REGULARISATION_GROWTH) {
                    solveRegularised(lambda);
                    if (!solved) {
                        break;
                    }
                    length = equilibriumStepLength(base.data(), dx, residual, x, other1, other2, n,
                                                   lo, di, up);
                }
                // A descent step the search cuts short is one whose
                // model fails: on a fine mesh next to accumulated carriers
                // the Newton step moves the depleted bulk many thermal
                // voltages and the accumulated points with it, whose energy
                // rises at a tiny part of the step, so the iteration
                // crawls. A multiple of the diagonal weighs each point's
                // step by its own curvature; the smallest multiple whose
                // step the search takes at least SHORT_STEP of is taken,
                // else the Newton step as searched.
                if (solved && length >= 0.0 && length < SHORT_STEP) {
                    const std::vector<double> newtonStep(dx, dx + n);
                    const double newtonLength = length;
                    bool better = false;
                    for (double lambda = SHORT_REGULARISATION_FIRST;
                         !better && lambda <= REGULARISATION_LAST;
                         lambda *= SHORT_REGULARISATION_GROWTH) {
                        solveRegularised(lambda);
                        if (!solved) {
                            break;
                        }
                        const double tried = equilibriumStepLength(base.data(), dx, residual, x,
                                                                   other1, other2, n, lo, di, up);
                        if (tried >= SHORT_STEP) {
                            length = tried;
                            better = true;
                        }
                    }
                    if (!better) {
                        std::copy(newtonStep.begin(), newtonStep.end(), dx);
                        length = newtonLength;
                        solved = true;
                    }
                }
                if (solved) {
                    error = std::max(error, newtonError);
                    // Not a descent step even then: taken whole, as before
                    // the search (its error then tells).
                    length = length < 0.0 ? 1.0 : length;
                    for (int i = 0; i < n; ++i) {
                        dx[i] *= length;
                        x[i] = xPrev[i] = base[i] + dx[i];
                    }
                    if (onlyRegularised) {
                        // Not converged on such a step: the iteration goes on
                        // until a Newton step can be solved and is small.
                        error = std::max(error, t);
                    }
                }
            }
            if (noMemory) {
                // Not a singular system: every retry would run short again.
                param->lastError = 1.0;
                sigma->reportNoMemory();
                return count;
            }
            if (!solved) {
                iteration.linearFailed = true;
                if (!std::isfinite(error)) {
                    error = 1.0;
                }
                param->lastError = error;
                // Said at the information level: a debug line must not
                // raise the error flag, which would end the solve, its
                // relaxation passes and the refinement after a sweep and so
                // change the results of a run made with -debug.
                if (sigma->debug) {
                    sigma->update(L"[DEBUG]   singular matrix found in the transport system\n", 0);
                }
                return count;
            }
            if (maxIter > 1 && iteration.errorHistory != nullptr && k < iteration.historyLength) {
                iteration.errorHistory[k] = error;
            }
            param->lastError = error;
            // What a failure report quotes is what this test compared: the
            // update, or, where the update is small but the edges disagree,
            // the tolerance times their imbalance (above the tolerance).
            double tested = error;
            // A small update is not yet a steady state: the coupled solve
            // also needs one current on every edge (ekCurrentBalance.h), and
            // iterates on while the update is small and the edges are not.
            if (t > error && kind == SYSTEM_NEWTON && n == 3 * Points && !pseudoTime.active()) {
                const ekCurrentBalance balance = ek_currentBalance(*this, x, x + 1, x + 2, 3);
                iteration.currentImbalance = balance.worst;
                if (!balance.balanced()) {
                    tested = t * balance.worst;
                    if (k + 1 < maxIter && !stopRequested()) {
                        iteration.noteTested(tested);
                        ++count;
                        continue;
                    }
                    // Out of iterations: as far from converged as the
                    // tolerance, so the point fails like any other.
                    param->lastError = error = t;
                    if (sigma->debug) {
                        sigma->update(ek_format(L"[DEBUG]   the current is not the same on every "
                                                L"edge: %g times the allowance at edge %d\n",
                                                balance.worst, balance.worstEdge)
                                          .c_str(),
                                      0);
                    }
                }
            }
            iteration.noteTested(std::max(error, tested));
            if (t > error) {
                if (atEquilibrium) {
                    equilibriumSolved = 1;
                }
                break;
            }
            if (stopRequested()) {
                break;
            }
            ++count;
        }

        if (stopRequested()) {
            return count;
        }
        if (t > param->lastError) {
            return count;
        }
        if (t >= nuParam::RELTOL[0] || maxIter == 1 || strictTolerance || lineSearch) {
            if (param->lastError > t) {
                param->reltol = t0;
            }
            return count;
        }
        param->increaseReltol();
        const double next = param->reltol;
        if (!(next > t)) {
            param->reltol = t0;
            return count;
        }
        if (sigma->debug) {
            logLadderLine(sigma, L"retry", pass + 1, next, param->damp);
        }
        for (int i = 0; i < n; ++i) {
            x[i] = xPrev[i] = xStart[i];
            dx[i] = b[i] = 0.0;
        }
        t = next;
        if (pass + 1 >= nuParam::ARRLEN) {
            return count;
        }
    }
}

long ek_newtonSteps() { return newtonSteps.load(); }

int ekSimulator::relaxSolver(int pass)
{
    if (pass >= 2 || param == nullptr) {
        return pass;
    }
    if (pass == 0) {
        const double t = param->reltol;
        if (t >= nuParam::RELTOL[0]) {
            param->reltol = nuParam::RELTOL[4];
            param->damp = nuParam::DAMP[0];
            pass = 1;
        } else {
            param->increaseReltol();
            if (!(param->reltol > t)) {
                param->reltol = nuParam::RELTOL[4];
                param->damp = nuParam::DAMP[0];
                pass = 1;
            }
            if (sigma != nullptr && sigma->debug) {
                logLadderLine(sigma, L"pass ", pass + 1, param->reltol, param->damp);
            }
            if (pass == 0) {
                return 0;
            }
        }
    }
    const double damp = param->damp;
    param->increaseDamp();
    if (!(param->damp > damp)) {
        return 2;
    }
    if (sigma != nullptr && sigma->debug) {
        logLadderLine(sigma, L"pass ", 2, param->reltol, param->damp);
    }
    return 1;
}

bool ek_solveRelaxed(ekSimulator& sim, const std::function<int()>& solve,
                     const std::function<bool()>& restart, int* iters)
{
    nuParam* param = sim.getParam();
    int pass = 0;
    for (int attempt = 0; attempt < nuParam::ARRLEN; ++attempt) {
        param->lastError = 1.0;
        *iters = solve();
        if (sim.stopRequested()) {
            break;
        }
        if (sim.getSigma()->err != 0 || param->reltol > param->lastError) {
            break;
        }
        pass = sim.relaxSolver(pass);
        if (pass >= 2) {
            break;
        }
        if (!restart()) {
            return false;
        }
    }
    return true;
}

void ek_solveContinued(ekSimulator& sim, const std::function<int()>& solve, int* iters)
{
    nuParam* param = sim.getParam();
    *iters = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < nuParam::ARRLEN; ++pass) {
        param->lastError = 1.0;
        *iters += solve();
        if (sim.stopRequested() || sim.getSigma()->err != 0 || param->reltol > param->lastError) {
            break;
        }
        const double reached = sim.reachedError();
        if (!(reached < best)) {
            break;
        }
        best = reached;
    }
}

const wchar_t* ek_methodName(const nuParam* param)
{
    return param->method == nuParam::METHOD_NEWTON ? L"Newton" : L"Gummel";
}

const wchar_t* ek_linearSolverName(const nuParam* param)
{
    switch (ek_linearMethodOf(kov_toUtf8(param->getSolverLinsysName()).c_str())) {
    case ekLinearMethod::BiCGSTAB: return L"bicgstab";
    case ekLinearMethod::GMRES: return L"gmres";
    case ekLinearMethod::IDRS: return L"idrs";
    case ekLinearMethod::BandLU: break;
    }
    return L"banded LU";
}
