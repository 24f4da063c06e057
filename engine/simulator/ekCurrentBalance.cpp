#include "ekCurrentBalance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekNewtonEdges.h"
#include "ekPointPhysics.h"
#include "ekSimulator.h"

void ekTerminalCurrent::offer(double J, double scale)
{
    if (!std::isfinite(J) || !std::isfinite(scale)) {
        return;
    }
    // An edge whose terms both vanish carries exactly nothing: it outweighs
    // every other, as it should (no current passes it).
    const double s = std::max(scale, 1e-150);
    const double w = 1.0 / (s * s);
    weighted += w * J;
    weights += w;
}

ekCurrentBalance ek_currentBalance(const ekSimulator& sim, const double* V, const double* Fn,
                                   const double* Fp, int stride)
{
    ekCurrentBalance result;
    const int N = sim.getPoints();
    const ekMeshFields& mesh = sim.getMesh();
    // Without a structure on a mesh (a bare iteration) there is no current.
    if (N < 2 || V == nullptr || Fn == nullptr || Fp == nullptr || mesh.mat.offN == nullptr ||
        mesh.mat.offP == nullptr || mesh.edgeMobn() == nullptr) {
        return result;
    }
    std::vector<double> current(static_cast<size_t>(N - 1), 0.0);
    std::vector<double> scale(static_cast<size_t>(N - 1), -1.0);
    ekTerminalCurrent terminal;
    // The current's own scale: the terminal current, or where the carriers'
    // currents cancel (a lit cell near its open circuit), the largest current
    // of the carrier of smaller terms on an edge (the well-formed one).
    double flowing = 0.0;
    double nl = ek_electronDensity(mesh, V[0], Fn[0], 0);
    double pl = ek_holeDensity(mesh, V[0], Fp[0], 0);
    for (int j = 0; j + 1 < N; ++j) {
        const int r = (j + 1) * stride;
        const double nr = ek_electronDensity(mesh, V[r], Fn[r], j + 1);
        const double pr = ek_holeDensity(mesh, V[r], Fp[r], j + 1);
        if (!sim.isPairedIndex(j) && !sim.isPairedIndex(j + 1)) {
            ekEdgeFlux electrons, holes;
            ek_edgeFluxPair(mesh, j, V[j * stride], nl, pl, V[r], nr, pr, &electrons, &holes);
            current[j] = electrons.J - holes.J;
            scale[j] = electrons.scale + holes.scale;
            terminal.offer(current[j], scale[j]);
            const double minority =
                electrons.scale < holes.scale ? std::fabs(electrons.J) : std::fabs(holes.J);
            if (std::isfinite(minority)) {
                flowing = std::max(flowing, minority);
            }
        }
        nl = nr;
        pl = pr;
    }
    result.terminal = terminal.value();
    const double shared =
        ekCurrentBalance::RELATIVE * std::max(std::fabs(result.terminal), flowing) +
        ekCurrentBalance::FLOOR / sim.getNorm().current;
    for (int j = 0; j + 1 < N; ++j) {
        if (scale[j] < 0.0) {
            continue;
        }
        const double allowed = shared + ekCurrentBalance::ROUNDOFF * scale[j];
        const double off = std::fabs(current[j] - result.terminal) / allowed;
        if (!(off <= result.worst)) {
            // A current that is not a number is as unbalanced as can be.
            result.worst = std::isfinite(off) ? off : std::numeric_limits<double>::infinity();
            result.worstEdge = j;
        }
    }
    return result;
}
