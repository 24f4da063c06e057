// Mesh positions: every mesh mode gives exactly N strictly increasing
// points, from 0 to the device end, with the first point of every layer
// after the first (its interface point) on the layer boundary. The layer
// mesh closes in on heterointerfaces, where the bands step.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekLayer.h"
#include "ekContact.h"
#include "ekStructureBuilder.h"
#include "nucore.h"

namespace {

// A layer needs its interface point and room for at least one step inside.
constexpr int MIN_LAYER_POINTS = 3;

// Shares total among the layers in proportion to weights, each getting at
// least minCount (largest remainders take the points left over).
std::vector<int> distribute(const std::vector<double>& weights, int total, int minCount)
{
    const int layers = static_cast<int>(weights.size());
    std::vector<int> counts(layers, minCount);
    int rest = total - minCount * layers;
    double sum = 0.0;
    for (double w : weights) {
        sum += w;
    }
    if (rest <= 0) {
        return counts;
    }
    std::vector<double> remainder(layers, 0.0);
    int given = 0;
    for (int l = 0; l < layers; ++l) {
        const double share = sum > 0.0 ? rest * weights[l] / sum : double(rest) / layers;
        const int whole = static_cast<int>(std::floor(share));
        counts[l] += whole;
        given += whole;
        remainder[l] = share - whole;
    }
    for (int left = rest - given; left > 0; --left) {
        int best = 0;
        for (int l = 1; l < layers; ++l) {
            if (remainder[l] > remainder[best]) {
                best = l;
            }
        }
        counts[best] += 1;
        remainder[best] = -1.0;
    }
    return counts;
}

// Position (fraction of the layer) of the point at fraction c of the
// layer's points when the outer quarters get twice the point density of
// the middle half: half steps near the layer edges.
double gradedFraction(double c)
{
    const double s = 1.5 * c;
    if (s <= 0.5) {
        return s / 2.0;
    }
    if (s <= 1.0) {
        return 0.25 + (s - 0.5);
    }
    return 0.75 + (s - 1.0) / 2.0;
}

// Steps of a layer that close in on a heterointerface: at a graded end the
// first step is `first` and each next one grows by `ratio` until the
// steps reach a common one in the layer's middle, chosen so that the steps
// fill the layer. Returns the positions of the layer's points as fractions
// of its thickness: count of them, from 0, over `intervals` steps.
// At the default point count of a layer the ratio is GRADING_RATIO; a layer
// of k times as many points takes the k-th root of it and a first step k
// times smaller, so every step near the interface shrinks k-fold, as the
// steps of the layer's middle do: Mesh.Points refines the interface too.
// Beyond four times the default count the interface steps stay those of
// four, and no first step is below MIN_FIRST_STEP: the solve of a 6H-SiC
// window on silicon fails on steps of 0.03 nm (a tenth of an atom), whose
// boxes hold terms 1e20 times the current, and finer ones change no
// current by more than 1e-3.
constexpr double GRADING_RATIO = 1.095;
constexpr int REFERENCE_POINTS = 100;
constexpr double REFINEMENT_MAX = 4.0;
constexpr double MIN_FIRST_STEP = 5e-5;  // um
// A Schottky contact's depletion edge lies a few Debye lengths of the
// doping behind it: a quarter of that length, growing by 1.2, draws it
// within 0.5 % of a fine mesh, and the accumulated electrons in front of a
// barrier near flat band stay solvable from the equilibrium's start.
constexpr double CONTACT_STEP = 0.25;
constexpr double CONTACT_GRADING_RATIO = 1.2;

std::vector<double> gradedFractions(int count, int intervals, double first, double ratio,
                                    bool atStart, bool atEnd)
{
    std::vector<double> steps(static_cast<size_t>(std::max(intervals, 1)), 1.0);
    auto fill = [&](double plateau) {
        double sum = 0.0;
        for (int k = 0; k < intervals; ++k) {
            double s = plateau;
            if (atStart) {
                s = std::min(s, first * std::pow(ratio, k));
            }
            if (atEnd) {
                s = std::min(s, first * std::pow(ratio, intervals - 1 - k));
            }
            steps[static_cast<size_t>(k)] = s;
            sum += s;
        }
        return sum;
    };
    // Fractions of a layer of thickness 1: the plateau lies between the
    // first step and the whole layer; when even a plateau of 1 leaves the
    // steps short (too few of them to grow), they are stretched alike.
    double low = first;
    double high = 1.0;
    if (fill(high) < 1.0) {
        const double sum = fill(high);
        for (double& s : steps) {
            s /= sum;
        }
    } else {
        for (int iteration = 0; iteration < 100; ++iteration) {
            const double mid = 0.5 * (low + high);
            (fill(mid) < 1.0 ? low : high) = mid;
        }
        const double sum = fill(high);
        for (double& s : steps) {
            s /= sum;
        }
    }
    std::vector<double> fractions(static_cast<size_t>(count), 0.0);
    double z = 0.0;
    for (int k = 1; k < count; ++k) {
        z += steps[static_cast<size_t>(k - 1)];
        fractions[static_cast<size_t>(k)] = std::min(z, 1.0);
    }
    return fractions;
}

}  // namespace

bool ekStructureBuilder::gradeHeterointerfaces(std::vector<bool>* firstStepChanged)
{
    firstStepChanged->assign(layers, false);
    const uint8_t mode = in.meshMode;
    const bool fileMesh =
        (mode & nuParam::MESH_EXACT) && in.customMesh != nullptr && in.customMeshCount > 0;
    if (fileMesh || !(mode & nuParam::MESH_LAYER)) {
        return false;
    }
    // A Schottky contact bends the bands of the layer behind it over a few
    // Debye lengths of its doping, and the current through the contact
    // follows the field there: an even step of a thick layer (30 nm for
    // 100 points in 3 um) put the current of n-type silicon at 1e17 4 %
    // below that of a fine mesh near flat band. That end is graded too.
    const ekContact* anode = device->getAnode();
    const ekContact* cathode = device->getCathode();
    const bool schottkyStart = anode != nullptr && anode->isSchottky();
    const bool schottkyEnd = cathode != nullptr && cathode->isSchottky();
    // An interface is graded where a band edge steps by more than a few
    // thermal voltages: carriers pile up or are depleted against the step
    // within a Debye length of its densest side.
    // A layer with a graded band model meets the next one with the bands of
    // its end, not of its start: a grading that ends on the next layer's
    // bands leaves no step there, and one that ends away from them makes one.
    std::vector<bool> hetero(layers, false);
    for (int l = 0; l + 1 < layers; ++l) {
        ekLayerValues a = values[l];
        ekLayer* L = device->getLayer(l);
        if (L->isScript(ekLayer::MODEL_BANDGAP) && L->isScriptGraded(ekLayer::MODEL_BANDGAP)) {
            const double thick = L->getThickness();
            const double step = thick / std::max(geometry[l].count - 1, 1);
            bool own = true;
            if (!L->updateBandgapLua(thick, step, thick, &a.Eg, &a.Chi, &a.NC, &a.NV, &own) ||
                !sigma->isOK()) {
                return false;
            }
        }
        const ekLayerValues& b = values[l + 1];
        const double conduction = std::fabs(a.Chi - b.Chi);
        const double valence = std::fabs((a.Chi + a.Eg) - (b.Chi + b.Eg));
        hetero[l] = std::max(conduction, valence) > HETERO_STEP * norm.Vt;
    }
    bool changed = false;
    for (int l = 0; l < layers; ++l) {
        const bool heteroStart = l > 0 && hetero[l - 1];
        const bool heteroEnd = l + 1 < layers && hetero[l];
        const bool contactStart = l == 0 && schottkyStart;
        const bool contactEnd = l == layers - 1 && schottkyEnd;
        const bool atStart = heteroStart || contactStart;
        const bool atEnd = heteroEnd || contactEnd;
        if (!atStart && !atEnd) {
            continue;
        }
        ekLayerGeometry& g = geometry[l];
        const bool last = l == layers - 1;
        const int intervals = last ? g.count - 1 : g.count;
        if (intervals < 2) {
            continue;
        }
        // The first step: a fraction of the Debye length at the densest a
        // band of this layer holds carriers (its effective density of
        // states), never more than the layer's even step.
        // At a Schottky contact: the same fraction of the Debye length at
        // the layer's doping, over which its depletion edge is drawn.
        const ekLayerValues& v = values[l];
        const double scale = v.ownBandValues ? mesh.Tfactor : 1.0;
        const double eps = std::max(v.Eps, 1.0);
        const double even = g.thickness / intervals;
        // More points than the default refine the close-in too, so that a
        // finer mesh halves the steps at the interface as well.
        const bool hetero = heteroStart || heteroEnd;
        const double refinement =
            std::clamp(double(g.count) / REFERENCE_POINTS, 1.0, REFINEMENT_MAX);
        double first = even;
        if (hetero) {
            const double densest = std::max(v.NC, v.NV) * scale / norm.density;
            first = std::min(first, INTERFACE_STEP * std::sqrt(eps / densest) / refinement);
        }
        const double doping = v.dopant.N / norm.density;
        if ((contactStart || contactEnd) && doping > 0.0) {
            first = std::min(first, CONTACT_STEP * std::sqrt(eps / doping));
        }
        first = std::min(even, std::max(first, MIN_FIRST_STEP / norm.length));
        if (!(first < even)) {
            continue;
        }
        const double ratio =
            hetero ? std::pow(GRADING_RATIO, 1.0 / refinement) : CONTACT_GRADING_RATIO;
        const std::vector<double> u =
            gradedFractions(g.count, intervals, first / g.thickness, ratio, atStart, atEnd);
        for (int k = 0; k < g.count; ++k) {
            mesh.sol.z[g.first + k] = g.start + u[static_cast<size_t>(k)] * g.thickness;
        }
        (*firstStepChanged)[l] = true;
        changed = true;
    }
    mesh.sol.z[in.points - 1] = deviceLength;
    return changed;
}

bool ekStructureBuilder::layoutPoints()
{
    const uint8_t mode = in.meshMode;
    const int N = in.points;
    std::vector<ekLayerGeometry>& g = geometry;
    if ((mode & nuParam::MESH_EXACT) && in.customMesh != nullptr && in.customMeshCount > 0) {
        if (in.customMeshCount != N) {
            sigma->error(ek_format(L"the custom mesh holds %d points for a mesh of %d points",
                                   in.customMeshCount, N));
            return false;
        }
        // A point belongs to the layer it lies in; the first point at or past
        // a boundary is the next layer's interface point.
        const double tol = 1e-9 * deviceLength;
        int l = 0;
        g[0].first = 0;
        for (int i = 0; i < N; ++i) {
            const double z = in.customMesh[i];
            while (l < layers - 1 && z >= g[l + 1].start - tol) {
                ++l;
                g[l].first = i;
            }
            mesh.sol.z[i] = z;
            mesh.pointLayer[i] = l;
        }
        for (int k = l + 1; k < layers; ++k) {
            g[k].first = N;
        }
        for (int k = 0; k < layers; ++k) {
            const int end = (k + 1 < layers) ? g[k + 1].first : N;
            g[k].count = end - g[k].first;
            if (g[k].count < 1) {
                sigma->error(ek_format(L"the custom mesh has no point in [Layer%d]", k + 1));
                return false;
            }
        }
        mesh.sol.z[N - 1] = deviceLength;
        return true;
    }

    const bool perLayer = (mode & nuParam::MESH_LAYER) != 0;
    if (!perLayer && !(mode & nuParam::MESH_UNIFORM)) {
        sigma->error(L"invalid device mesh");
        return false;
    }
    std::vector<int> counts(layers, 0);
    if (perLayer) {
        int sum = 0;
        std::vector<double> weights(layers);
        for (int l = 0; l < layers; ++l) {
            counts[l] = device->getLayer(l)->getMeshPoints();
            weights[l] = counts[l];
            sum += counts[l];
        }
        // A mesh grown or set apart from the layers keeps their proportions.
        if (sum != N) {
            counts = distribute(weights, N, MIN_LAYER_POINTS);
        }
    } else {
        std::vector<double> weights(layers);
        for (int l = 0; l < layers; ++l) {
            weights[l] = g[l].thickness;
        }
        counts = distribute(weights, N, MIN_LAYER_POINTS);
    }
    int i = 0;
    for (int l = 0; l < layers; ++l) {
        const int m = counts[l];
        const bool last = (l == layers - 1);
        // The last layer also holds the device end.
        const int intervals = last ? m - 1 : m;
        g[l].first = i;
        g[l].count = m;
        for (int k = 0; k < m; ++k, ++i) {
            const double c = intervals > 0 ? double(k) / intervals : 0.0;
            const double u = perLayer ? c : gradedFraction(c);
            mesh.sol.z[i] = g[l].start + u * g[l].thickness;
            mesh.pointLayer[i] = l;
        }
    }
    mesh.sol.z[N - 1] = deviceLength;
    return true;
}
