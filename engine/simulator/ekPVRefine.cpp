// Photovoltaic figures that do not depend on how the sweep was sampled.
// The tracking of the sweep's points finds Voc by a straight line across an
// exponential and the maximum-power point among the sampled voltages, and
// it sees neither when a coarse step leaves them between two ranges of the
// sweep or gives one point (or none) that delivers power. After the sweep
// the device is solved again where the figures are: at exactly 0 V for
// Jsc, between the neighbouring points (0 V among them) the current
// changes sign between for Voc (a bracketing root search on J(V)), and
// between 0 V and Voc for the maximum power (a bracketing search on
// -V J(V), from the best point known there). Each solve starts from the
// nearest solved state.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ElecSweep.h"
#include "ekBiasSweep.h"
#include "ekHelpers.h"
#include "ekLimits.h"
#include "ekScalarSearch.h"
#include "ekSimulator.h"
#include "nucore.h"

namespace {

using ekLimits::BIAS_SUBSTEP;

// A start this close (Vt) is solved in one step; a farther one is walked
// in sub-steps, as the sweep walks a long step.
constexpr double WHOLE_STEP_MAX = 1.0;
// Widths (Vt) the searches close their brackets to: Voc to about 1e-7 V;
// the power is flat at its maximum, so Vmp to 1e-3 Vt already gives Pmax
// to the solver's accuracy.
constexpr double VOC_WIDTH = 4e-6;
constexpr double VMP_WIDTH = 1e-3;
constexpr int EVALUATIONS_MAX = 40;

}  // namespace

auto ekBiasDriver::keepState() const -> ekSimulator::BiasWork::State
{
    ekSimulator::BiasWork::State state;
    state.bias = sim.Va;
    state.current = sim.getMeanCurrent();
    state.x.assign(w.x, w.x + 3 * sim.Points);
    return state;
}

void ekBiasDriver::loadState(const ekSimulator::BiasWork::State& state)
{
    const int N = sim.Points;
    std::copy(state.x.begin(), state.x.end(), w.x);
    std::copy(state.x.begin(), state.x.end(), w.x0);
    for (int k = 0; k < N; ++k) {
        w.V[k] = w.V0[k] = state.x[3 * k];
        w.Fn[k] = w.Fn0[k] = state.x[3 * k + 1];
        w.Fp[k] = w.Fp0[k] = state.x[3 * k + 2];
    }
    sim.Va = state.bias;
}

void ekBiasDriver::keepPVStates(int index)
{
    const ElecSweep* sweep = sim.SweepBias;
    using State = ekSimulator::BiasWork::State;
    ekSimulator::BiasWork::PVStates& kept = w.pvStates;
    const int n = 3 * sim.Points;
    auto keep = [&](State& state, double bias, double current, const double* x) {
        state.bias = bias;
        state.current = current;
        state.x.assign(x, x + n);
    };
    if (!kept.nearestZero.held() || std::fabs(w.biasLast) < std::fabs(kept.nearestZero.bias)) {
        keep(kept.nearestZero, w.biasLast, w.currentLast, w.xLast);
    }
    int at = -1;
    sweep->getParam(ekSimulator::PV_VOC, &at);
    if (at == index && w.history > 1) {
        keep(kept.vocBefore, w.biasBefore, w.currentBefore, w.xBefore);
        keep(kept.vocAfter, w.biasLast, w.currentLast, w.xLast);
    }
    sweep->getParam(ekSimulator::PV_PMAX, &at);
    if (at == index) {
        keep(kept.bestPower, w.biasLast, w.currentLast, w.xLast);
    }
}

double ekBiasDriver::currentAt(double Va)
{
    using State = ekSimulator::BiasWork::State;
    const double failed = std::nan("");
    if (refineStates.empty() || sim.interrupted()) {
        return failed;
    }
    const State& nearest = *std::min_element(
        refineStates.begin(), refineStates.end(), [&](const State& a, const State& b) {
            return std::fabs(a.bias - Va) < std::fabs(b.bias - Va);
        });
    if (nearest.bias == Va) {
        return nearest.current;
    }
    const double from = nearest.bias;
    loadState(nearest);
    nuParam* param = sim.param;
    const double h = std::fabs(Va - from) > WHOLE_STEP_MAX ? BIAS_SUBSTEP : std::fabs(Va - from);
    double bias = from;
    do {
        bias = Va > bias ? std::min(bias + h, Va) : std::max(bias - h, Va);
        param->reltol = w.tolerance;
        param->damp = w.damping;
        sim.doBias(bias, w);
        if (sim.prevPoint == 0 || sim.interrupted()) {
            // A failed linear solve may have left its error: the sweep's
            // own results are still to be written.
            ek_resetSigma(sim.sigma);
            return failed;
        }
    } while (bias != Va);
    sim.storeSolution(w.x, w.x + 1, w.x + 2, 3);
    refineStates.push_back(keepState());
    return sim.getMeanCurrent();
}

namespace {

// A solved point of the J-V characteristic: bias and current (normalised)
// and the sweep row it is (-1: a solve made for the figures).
struct JVPoint {
    double V = 0.0;
    double J = 0.0;
    int index = -1;
};

// The sweep's stored rows in order of bias.
std::vector<JVPoint> storedRows(const ElecSweep& sweep)
{
    std::vector<JVPoint> rows;
    for (int k = 0; k < sweep.getPoints(); ++k) {
        if (sweep.getMask(k) & ElecSweep::MASK_COMPUTED) {
            rows.push_back({sweep.getData(0, k), sweep.getData(1, k), k});
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const JVPoint& a, const JVPoint& b) { return a.V < b.V; });
    return rows;
}

// Of the neighbouring points (in order of bias) the current changes sign
// between, the pair nearest 0 V: the bracket of Voc. A current that is 0
// at both ends brackets nothing.
const JVPoint* vocBracket(const std::vector<JVPoint>& points)
{
    const JVPoint* best = nullptr;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const JVPoint& a = points[k];
        const JVPoint& b = points[k + 1];
        if (a.J * b.J > 0.0 || (a.J == 0.0 && b.J == 0.0)) {
            continue;
        }
        const double distance = std::min(std::fabs(a.V), std::fabs(b.V));
        if (best == nullptr || distance < std::min(std::fabs(best[0].V), std::fabs(best[1].V))) {
            best = &a;
        }
    }
    return best;
}

void addFigure(std::wstring& list, const wchar_t* figure)
{
    list += list.empty() ? figure : std::wstring(L", ") + figure;
}

}  // namespace

void ekBiasDriver::refinePV()
{
    ElecSweep* sweep = sim.SweepBias;
    using State = ekSimulator::BiasWork::State;
    const ekSimulator::BiasWork::PVStates& kept = w.pvStates;
    if (!w.lightOn || sweep == nullptr || storedPoints == 0 || sim.interrupted() ||
        !kept.nearestZero.held()) {
        return;
    }
    nuSigma* sigma = sim.sigma;
    nuParam* param = sim.param;
    // What the sweep's closing files and messages read, put back at the
    // end: the stored solution is the last stored point's (the last
    // distribution file), Va and the counts those of the sweep.
    const double Va = sim.Va;
    const uint8_t prevPoint = sim.prevPoint;
    const int convergedCount = sim.convergedCount;
    const int itersMin = sim.itersMin;
    const int itersMax = sim.itersMax;
    const double lastError = param->lastError;
    const double tolerance = param->reltol;
    const double damping = param->damp;
    const State lastStored{w.biasLast, w.currentLast,
                           std::vector<double>(w.xLast, w.xLast + 3 * sim.Points)};

    refineStates.clear();
    for (const State* state :
         {&kept.nearestZero, &kept.vocBefore, &kept.vocAfter, &kept.bestPower}) {
        if (state->held()) {
            refineStates.push_back(*state);
        }
    }
    auto current = [&](double V) { return currentAt(V); };
    // Figures whose solves failed: kept from the sweep's points, or missing.
    std::wstring approximated, missing;
    auto failedFigure = [&](const wchar_t* figure, bool tracked) {
        addFigure(tracked ? approximated : missing, figure);
    };

    // The stored rows, and the points solved for the figures among them.
    std::vector<JVPoint> points = storedRows(*sweep);
    int zeroIndex = -1;
    for (const JVPoint& p : points) {
        if (zeroIndex < 0 || std::fabs(p.V) < std::fabs(sweep->getData(0, zeroIndex))) {
            zeroIndex = p.index;
        }
    }
    auto addPoint = [&](double V, double J) {
        const JVPoint p{V, J, -1};
        points.insert(
            std::upper_bound(points.begin(), points.end(), p,
                             [](const JVPoint& a, const JVPoint& b) { return a.V < b.V; }),
            p);
    };

    // Jsc: the current at exactly 0 V, when the stored points reach 0 V.
    int jscIndex = -1;
    sweep->getParam(ekSimulator::PV_JSC, &jscIndex);
    const bool reachesZero = !points.empty() && points.front().V <= 0.0 && points.back().V >= 0.0;
    // A sweep planned across 0 V whose half beyond it failed still has its
    // Jsc: solved at 0 V from the stored point nearest it.
    const bool plannedAcross = sim.biasPosL >= 0 && (sim.biasPosC >= 0 || sim.biasPosR >= 0);
    bool haveJsc = false;
    if (jscIndex >= 0 || reachesZero || plannedAcross) {
        const double Jsc = current(0.0);
        if (std::isfinite(Jsc)) {
            sweep->setParam(ekSimulator::PV_JSC, Jsc, zeroIndex);
            addPoint(0.0, Jsc);
            haveJsc = true;
        } else {
            failedFigure(L"Jsc", jscIndex >= 0);
        }
    }

    // Voc: the zero of the current between the neighbouring points it
    // changes sign between, whichever ranges of the sweep they came from.
    int vocIndex = -1;
    sweep->getParam(ekSimulator::PV_VOC, &vocIndex);
    bool haveVoc = false;
    double Voc = 0.0;
    if (const JVPoint* pair = vocBracket(points)) {
        const auto root = ek_findRoot(current, {pair[0].V, pair[0].J}, {pair[1].V, pair[1].J},
                                      VOC_WIDTH, EVALUATIONS_MAX);
        if (root) {
            Voc = root->x;
            // The row beyond Voc, seen from 0 V, as the tracking names it.
            const JVPoint& beyond =
                std::fabs(pair[1].V) >= std::fabs(pair[0].V) ? pair[1] : pair[0];
            sweep->setParam(ekSimulator::PV_VOC, Voc, beyond.index >= 0 ? beyond.index : vocIndex);
            haveVoc = true;
        } else {
            failedFigure(L"Voc", vocIndex >= 0);
        }
    }

    // The maximum power point: the largest -V J between 0 V and Voc, where
    // the cell delivers power; the search starts from the best point known
    // there and is bracketed by its neighbours.
    int bestIndex = -1;
    sweep->getParam(ekSimulator::PV_PMAX, &bestIndex);
    auto power = [&](double V) { return -V * currentAt(V); };
    std::optional<ekSample> best;
    bool searched = false;
    if (haveJsc && haveVoc && Voc != 0.0) {
        addPoint(Voc, 0.0);
        const double low = std::min(0.0, Voc), high = std::max(0.0, Voc);
        std::vector<JVPoint> inside;
        for (const JVPoint& p : points) {
            if (p.V >= low && p.V <= high) {
                inside.push_back(p);
            }
        }
        size_t top = 0;
        for (size_t k = 1; k < inside.size(); ++k) {
            if (-inside[k].V * inside[k].J > -inside[top].V * inside[top].J) {
                top = k;
            }
        }
        ekSample start{inside[top].V, -inside[top].V * inside[top].J};
        double a = low, b = high;
        if (start.f > 0.0) {
            a = inside[top > 0 ? top - 1 : top].V;
            b = inside[std::min(top + 1, inside.size() - 1)].V;
        } else {
            // No solved point delivers power (a coarse step may hold none
            // between 0 V and Voc): a start where a cell's maximum lies.
            start.x = 0.8 * Voc;
            start.f = power(start.x);
        }
        searched = true;
        if (std::isfinite(start.f)) {
            best = ek_findMaximum(power, a, b, start, VMP_WIDTH, EVALUATIONS_MAX);
        }
    } else if (bestIndex >= 0 && kept.bestPower.held()) {
        const double Vbest = kept.bestPower.bias;
        double low = Vbest, high = Vbest;
        for (int k : {bestIndex - 1, bestIndex + 1}) {
            if (k >= 0 && k < sweep->getPoints() &&
                (sweep->getMask(k) & ElecSweep::MASK_COMPUTED)) {
                low = std::min(low, sweep->getData(0, k));
                high = std::max(high, sweep->getData(0, k));
            }
        }
        searched = true;
        best = ek_findMaximum(power, low, high, {Vbest, -Vbest * kept.bestPower.current}, VMP_WIDTH,
                              EVALUATIONS_MAX);
    }
    if (best && best->x != 0.0 && best->f > 0.0) {
        int nearest = bestIndex;
        for (const JVPoint& p : points) {
            if (p.index >= 0 &&
                (nearest < 0 ||
                 std::fabs(p.V - best->x) < std::fabs(sweep->getData(0, nearest) - best->x))) {
                nearest = p.index;
            }
        }
        sweep->setParam(ekSimulator::PV_VMP, best->x, nearest);
        sweep->setParam(ekSimulator::PV_JMP, -best->f / best->x, nearest);
        sweep->setParam(ekSimulator::PV_PMAX, best->f, nearest);
    } else if (searched) {
        failedFigure(L"the maximum power point", bestIndex >= 0);
    }

    loadState(lastStored);
    sim.storeSolution(w.x, w.x + 1, w.x + 2, 3);
    sim.Va = Va;
    sim.prevPoint = prevPoint;
    sim.convergedCount = convergedCount;
    sim.itersMin = itersMin;
    sim.itersMax = itersMax;
    param->lastError = lastError;
    param->reltol = tolerance;
    param->damp = damping;
    if (sim.interrupted()) {
        return;
    }
    // Said whatever the warnings switch: a figure the run asked for is
    // approximate or missing.
    auto warn = [&](const std::wstring& figures, const wchar_t* what) {
        if (!figures.empty()) {
            sigma->update((L"[WARNING] " + figures +
                           L" could not be solved for at its own voltage" + what + L"\n")
                              .c_str(),
                          2);
            ek_resetSigma(sigma);
        }
    };
    warn(approximated, L": taken from the sweep's points, so it depends on Voltage.Step");
    warn(missing, L", and the sweep's points do not give it");
}
