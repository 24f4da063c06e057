// ekMeshFields: allocation and release of the per-point arrays and the
// small readers of the structure set-up results.
#include "ekMeshFields.h"

#include <cmath>
#include <new>

#include "ekLimits.h"
#include "ekStructureBuilder.h"
#include "nuSigma.h"

// Allocates, frees and reads the mesh's per-point arrays. allocate sizes every array at points +
// SIDE_ENTRIES entries and takes them from the nuSigma channel through forEachArray, which release
// walks again to return them. setEdgeCoefficients must run after allocate, once z, Mobn, Mobp,
// Eps, offN and offP are filled; it packs the per-edge values into one vector. The small readers
// check their index and return -1 or 0 outside the filled range.
ekMeshFields::ekMeshFields()
{
    for (int& index : interfaceIndex) {
        index = -1;
    }
    for (auto& pair : polPairs) {
        pair[0] = -1;
        pair[1] = -1;
    }
}

ekMeshFields::~ekMeshFields()
{
    // The tracked arrays go back through the channel (release); only the
    // point layers are the object's own.
    delete[] pointLayer;
}

// ArrayAllocator and ArrayReleaser both walk this one list, so an array named here is allocated,
// counted and freed alike, and an array left out of it stays null.
template <typename F>
void ekMeshFields::forEachArray(F&& f)
{
    // Material block: four runs, each led by its byte array.
    f(mat.pointKind);
    f(mat.Eg), f(mat.Chi), f(mat.NC), f(mat.NV), f(mat.ni), f(mat.offN), f(mat.offP), f(mat.Eps);
    f(mat.gapKind);
    f(mat.indexN), f(mat.indexK), f(mat.Mobn), f(mat.Mobp), f(mat.Beta), f(mat.Cn), f(mat.Cp),
        f(mat.Taun), f(mat.Taup), f(mat.Gop), f(mat.photonFlux);
    f(mat.dopantKind);
    f(mat.dopantN), f(mat.dopantE), f(mat.dopantTaun), f(mat.dopantTaup), f(mat.dopantIon),
        f(mat.dopantF), f(mat.dopantN1), f(mat.dopantP1);
    f(mat.urbachFlag);
    f(mat.urbachEA), f(mat.urbachED), f(mat.urbachGA), f(mat.urbachGD), f(mat.urbachTaunA),
        f(mat.urbachTaupA), f(mat.urbachTaunD), f(mat.urbachTaupD), f(mat.absorptionEU),
        f(mat.absorptionEdge), f(mat.absorptionKEdge), f(mat.polTotal), f(mat.polSpont),
        f(mat.polPiezo);
    // Trap block, slot by slot.
    for (ekTrapArrays& t : trap) {
        f(t.kind);
        f(t.N), f(t.E), f(t.W), f(t.Taun), f(t.Taup), f(t.g), f(t.p1), f(t.n1);
    }
    // Solution block.
    f(sol.z), f(sol.V), f(sol.Veq), f(sol.nEq), f(sol.pEq), f(sol.Vn), f(sol.Vp), f(sol.work1),
        f(sol.work2), f(sol.Fn), f(sol.Fp), f(sol.En), f(sol.Ep), f(sol.work3), f(sol.work4),
        f(sol.EC), f(sol.EV), f(sol.n), f(sol.p), f(sol.Ndx), f(sol.Nax), f(sol.Ntdx), f(sol.Ntax),
        f(sol.RD), f(sol.RA), f(sol.RSRH), f(sol.Jn), f(sol.Jp), f(sol.Q), f(sol.work5),
        f(sol.Qssp), f(sol.Qspi);
}

namespace {

// ok becomes false on the first failed allocation, but the remaining arrays are still requested,
// so every pointer is either valid or null when release runs.
struct ArrayAllocator {
    nuSigma* sigma;
    size_t n;
    size_t* bytes;
    bool ok = true;
    void operator()(double*& a)
    {
        a = sigma->mallocDbl(n, true);
        ok = ok && a != nullptr;
        *bytes += n * sizeof(double);
    }
    void operator()(uint8_t*& a)
    {
        a = sigma->mallocBt(n, true);
        ok = ok && a != nullptr;
        *bytes += n;
    }
};

// Each pointer is set back to null, so a later release or allocate does not see a freed array.
struct ArrayReleaser {
    nuSigma* sigma;
    void operator()(double*& a)
    {
        if (a != nullptr) {
            sigma->freeDbl(&a);
        }
        a = nullptr;
    }
    void operator()(uint8_t*& a)
    {
        if (a != nullptr) {
            sigma->freeBt(&a);
        }
        a = nullptr;
    }
};

}  // namespace

bool ekMeshFields::allocate(nuSigma* sigma, int points)
{
    pointCount = points;
    arrayBytes = 0;
    // The extra entries past the mesh hold the second side of interface points: with 100 points,
    // interface k = 2 uses entry 102, as interfaceSide returns.
    const size_t entries = static_cast<size_t>(points) + SIDE_ENTRIES;
    ArrayAllocator allocator{sigma, entries, &arrayBytes};
    forEachArray(allocator);
    // The () value-initialises the layers to 0, and nothrow turns a failed allocation into null
    // instead of an exception.
    pointLayer = new (std::nothrow) int[entries]();
    return allocator.ok && pointLayer != nullptr;
}

void ekMeshFields::setEdgeCoefficients()
{
    const size_t N = static_cast<size_t>(pointCount);
    // Seven runs of N doubles each lie end to end. assign zeroes them first, so the edge readers
    // stay valid on the early return, and the last slot of each run stays 0 because N points give
    // only N - 1 edges.
    edges.assign(EDGE_ARRAYS * N, 0.0);
    if (sol.z == nullptr || pointCount < 2) {
        return;
    }
    double* mobn = edges.data();
    double* mobp = mobn + N;
    double* eps = mobp + N;
    double* shiftN = eps + N;
    double* shiftP = shiftN + N;
    double* factorN = shiftP + N;
    double* factorP = factorN + N;
    for (size_t j = 0; j + 1 < N; ++j) {
        // The edge's own layer at its far end: the earlier layer's side
        // entry when the edge ends at an interface point.
        const int r = sideEntry(static_cast<int>(j + 1));
        const double inverseStep = 1.0 / (sol.z[j + 1] - sol.z[j]);
        mobn[j] = ek_interfaceMean(mat.Mobn[j], mat.Mobn[r], ekLimits::MEAN_HARMONIC) * inverseStep;
        mobp[j] = ek_interfaceMean(mat.Mobp[j], mat.Mobp[r], ekLimits::MEAN_HARMONIC) * inverseStep;
        eps[j] = ek_interfaceMean(mat.Eps[j], mat.Eps[r], ekLimits::MEAN_HARMONIC) * inverseStep;
        // When r is j + 1 (no interface), the shift is 0 and the factor is 1. At an interface, the
        // shift is the jump from the later layer's offset to the earlier layer's offset.
        shiftN[j] = mat.offN[r] - mat.offN[j + 1];
        shiftP[j] = mat.offP[r] - mat.offP[j + 1];
        factorN[j] = std::exp(shiftN[j]);
        factorP[j] = std::exp(shiftP[j]);
    }
}

int ekMeshFields::interfaceSide(int i) const
{
    // The scan stops at SIDE_ENTRIES, so a returned index never goes past the allocated entries. A
    // point that is not an interface maps to itself.
    for (int k = 0; k < interfaceCount && k < SIDE_ENTRIES; ++k) {
        if (interfaceIndex[k] == i) {
            return pointCount + k;
        }
    }
    return i;
}

double ekMeshFields::sideShare(int i) const
{
    // hL / (hL + hR) is the share of the control box to the left of the point. With hL = 1 and hR
    // = 3 it is 0.25. End points and non-interface points get 0.
    if (i <= 0 || i >= pointCount - 1 || sideEntry(i) == i) {
        return 0.0;
    }
    const double hL = sol.z[i] - sol.z[i - 1];
    const double hR = sol.z[i + 1] - sol.z[i];
    return hL / (hL + hR);
}

void ekMeshFields::release(nuSigma* sigma)
{
    // Without a channel the arrays are neither freed nor nulled. The point layers and the counts
    // are reset in every case.
    if (sigma != nullptr) {
        forEachArray(ArrayReleaser{sigma});
    }
    delete[] pointLayer;
    pointLayer = nullptr;
    pointCount = 0;
    arrayBytes = 0;
    edges.clear();
}

int ekMeshFields::getInterfaceIndex(int k) const
{
    return (k >= 0 && k < interfaceCount) ? interfaceIndex[k] : -1;
}

double ekMeshFields::getJunctionBound(int k) const
{
    return (k >= 0 && k < junctionCount) ? junctionBounds[k] : 0.0;
}

double ekMeshFields::getLayerVeq(int layer) const
{
    return (layer >= 0 && layer < LAYERS_MAX) ? layerVeq[layer] : 0.0;
}

int ekMeshFields::getPointLayer(int i) const
{
    return (pointLayer != nullptr && i >= 0 && i < pointCount) ? pointLayer[i] : -1;
}

double ekMeshFields::controlWidth(int i) const
{
    if (sol.z == nullptr || i < 0 || i >= pointCount) {
        return 0.0;
    }
    // With z = 0, 1, 3 the widths are 0.5, 1.5 and 1.0, which sum to the length 3.
    const double hL = i > 0 ? sol.z[i] - sol.z[i - 1] : 0.0;
    const double hR = i < pointCount - 1 ? sol.z[i + 1] - sol.z[i] : 0.0;
    return 0.5 * (hL + hR);
}
