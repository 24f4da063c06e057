// What a run says when a solve does not converge: where it failed (the
// equilibrium, or the bias point in volts), how far the iteration got (its
// relative error against the tolerance, after how many iterations) and
// what usually helps. A run that is tried again on a uniform mesh when
// nothing converged holds its first report back, so that each failure is
// said once.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ElecSweep.h"
#include "ekExcitation.h"
#include "ekLimits.h"
#include "ekPointLimits.h"

#include "ekFormat.h"
#include "ekSimulator.h"
#include "nucore.h"

namespace {

// Remedies joined as a sentence: "a, b, or c".
std::wstring listOf(const std::vector<std::wstring>& items)
{
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += items.size() > 2 ? L", " : L" ";
            if (i + 1 == items.size()) {
                text += L"or ";
            }
        }
        text += items[i];
    }
    return text;
}

}  // namespace

// The error of the last iteration is a damped update, at most 1 / damping:
// the same figure whatever happened. The smallest error the convergence
// test compared says how close the solve came, in the test's own measure,
// so it never reads as below the tolerance of a solve that failed. A figure
// from a pass at a tighter tolerance than a later relaxation pass applied
// is raised to that one: the later pass's test failed on every iterate, and
// a point that fails on its current balance alone (whose measure is its
// pass's tolerance times the imbalance) would otherwise quote the first
// pass's figure, below the tolerance the report says was applied.
double ekSimulator::reachedError() const
{
    if (!std::isfinite(iteration.bestError)) {
        return param->lastError;
    }
    return std::max(iteration.bestError, iteration.appliedTolerance);
}

// How far the last solve got: the relative error it stopped at against the
// tolerance, or the linear system it could not solve.
std::wstring ekSimulator::reachedText() const
{
    if (iteration.linearFailed) {
        return L"its linear system could not be solved (a singular matrix, or densities beyond "
               L"the range of the numbers, as at very low temperatures)";
    }
    // The tolerance the file set, and the one the failing solve applied
    // when its relaxation passes had loosened it.
    const double asked = param->reltolSet;
    const double applied =
        iteration.appliedTolerance > 0.0 ? iteration.appliedTolerance : param->reltol;
    std::wstring tolerance = L"tolerance " + nu_numberText(asked) + L", Numeric.Tol";
    if (applied != asked) {
        tolerance += L"; applied up to " + nu_numberText(applied) + L" by the relaxation passes";
    }
    return L"the smallest relative error it reached was " + nu_numberText(reachedError()) + L" (" +
           tolerance + L")";
}

std::wstring ekSimulator::equilibriumFailure() const
{
    std::wstring text =
        L"[ERROR]   Poisson convergence not achieved at equilibrium (0 V): " + reachedText();
    // The equilibrium is the lowest point of a convex energy, which its
    // line-searched steps reach from any start on any mesh: neither more
    // points, a damping nor another start change the outcome. What stops
    // them is the range and the rounding of the numbers: a linear system
    // beyond the range has no remedy but other device values, and an
    // error that stalls within rounding is met by a looser tolerance.
    const double reached = reachedError();
    if (!iteration.linearFailed && reached > 0.0 && reached < nuParam::RELTOL[0]) {
        // The next power of ten above it.
        const double tolerance = std::pow(10.0, std::floor(std::log10(reached)) + 1.0);
        text += L"; what helps: a tolerance above the error reached (Numeric.Tol=" +
                nu_numberText(tolerance) + L")";
    }
    return text + L"\n";
}

std::wstring ekSimulator::biasFailure(double bias, const wchar_t* prefix, bool byStep,
                                      uint8_t began) const
{
    std::vector<std::wstring> remedies;
    // A smaller step helps a point reached by a step from a solved one, not
    // the first solve of a sweep (from equilibrium), and not a step at its
    // smallest already.
    const ElecSweep* sweep = SweepBias;
    if (byStep && sweep != nullptr && sweep->getPoints() > 1) {
        if (biasType & ekExcitation::BIAS_FILE) {
            remedies.emplace_back(L"closer voltages in the bias file");
        } else if (std::fabs(sweep->getData(0, 1) - sweep->getData(0, 0)) >
                   ekLimits::BIAS_STEP_MIN * (1.0 + 1e-9)) {
            remedies.emplace_back(L"a smaller Voltage.Step");
        }
    }
    addSolveRemedies(began, &remedies);
    std::wstring text = std::wstring(prefix) + L"convergence not achieved at V = " +
                        nu_numberText(bias) + L" V with the Newton and the Gummel method: " +
                        reachedText();
    if (!remedies.empty()) {
        text += L"; what usually helps: " + listOf(remedies);
    }
    return text;
}

void ekSimulator::addSolveRemedies(uint8_t began, std::vector<std::wstring>* remedies) const
{
    if (Points < ekLimits::DEVICE_POINTS_MAX) {
        if (hasCustomMesh() || hasInitialGuess()) {
            remedies->emplace_back(L"more mesh points (more positions in the mesh file)");
        } else if (param->mesh & nuParam::MESH_LAYER) {
            remedies->emplace_back(L"more mesh points (Mesh.Points of the layers)");
        } else {
            remedies->emplace_back(L"more mesh points (Numeric.Points)");
        }
    }
    if (began == nuParam::METHOD_NEWTON) {
        remedies->emplace_back(L"starting with the Gummel method (Numeric.Method=\"Gummel\")");
    }
}

std::wstring ekSimulator::wavelengthFailure(double wavelength, double bias, uint8_t began,
                                            const std::wstring& reached) const
{
    // A photon flux that floods the device (high injection) is the usual
    // cause at one wavelength where the dark state converged.
    std::vector<std::wstring> remedies = {L"a smaller Light.Flux"};
    addSolveRemedies(began, &remedies);
    return L"QE spectrum not simulated: convergence not achieved at the wavelength " +
           nu_numberText(wavelength) + L" um (Va = " + ek_voltageText(bias) +
           L" V) with the Newton and the Gummel method: " + reached +
           L"; no wavelength gave a result; what usually helps: " + listOf(remedies);
}

void ekSimulator::reportFailure(const std::wstring& text, int level)
{
    if (!failuresHeld) {
        sigma->update(text.c_str(), level);
        return;
    }
    heldFailure += text;
    if (level == 1) {
        heldFailureLevel = 1;
        sigma->err = 1;
    }
}

void ekSimulator::holdFailures()
{
    failuresHeld = true;
    heldFailure.clear();
    heldFailureLevel = 0;
}

void ekSimulator::releaseFailures(bool print)
{
    failuresHeld = false;
    if (print && !heldFailure.empty()) {
        sigma->update(heldFailure.c_str(), heldFailureLevel);
    }
    heldFailure.clear();
}
