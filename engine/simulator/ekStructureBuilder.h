// ekStructureBuilder: the device model laid out on the mesh. It places the
// points, asks each layer's models for their values (at the layer start,
// and at every point where a model is graded), normalises them onto the
// per-point arrays, blends them at interface points, and derives the
// junction zones, the polarisation charges, the contact states and the
// lowest absorption edge. It works on the mesh-fields object only; the
// simulator runs it from its structure initialisation and adds the light.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ekMeshFields.h"
#include "ekNeutralLevel.h"
#include "ekPhysics.h"
#include "ekStructureValues.h"

class nuSigma;
class ElecDevice;
class ekLayer;

// What the set-up reads besides the device and the normalisation.
struct ekStructureInputs {
    int points = 0;                      // mesh size N
    uint8_t meshMode = 0;                // nuParam mesh flags
    const double* customMesh = nullptr;  // positions of a mesh or guess file (normalised)
    int customMeshCount = 0;
    double referenceWavelength = 0.53;  // um, for the optical index of the points
    // LAYERS_MAX x LEVEL_SLOTS flags, layer by layer: a level whose capped
    // energy was warned. Kept by the caller across set-ups; null: this
    // set-up's own.
    bool* levelCapsSaid = nullptr;
};

class ekStructureBuilder {
public:
    // The levels of a layer whose energy cap is warned: its traps by index,
    // then its dopant.
    static constexpr int DOPANT_SLOT = ekMeshFields::TRAPS;
    static constexpr int LEVEL_SLOTS = ekMeshFields::TRAPS + 1;

    ekStructureBuilder(ekMeshFields& mesh, ElecDevice* device, const ekNormalisation& norm,
                       nuSigma* sigma, const ekStructureInputs& inputs);

    // Checks the device against the mesh, lays out the stack's geometry
    // (layer starts, device length, base step, coarse-mesh flag), creates
    // the device's interfaces and clears the earlier set-up results. The
    // device length is stored once the layers are measured, the flag once
    // the step is known. False, with the error on the channel, when the
    // device cannot be laid out.
    bool prepare(double* deviceLength, bool* coarseMesh);
    // The points and every per-point value, then the junction zones, the
    // polarisation, the contacts and the lowest absorption edge. False
    // when a model or the layout failed (reported on the channel).
    bool build();

private:
    bool layoutPoints();
    // The layer mesh closes in on each heterointerface (a band step of more
    // than HETERO_STEP thermal voltages) from both sides, its first step a
    // fraction INTERFACE_STEP of the Debye length at the densest carriers
    // the layer's bands can hold; the layer keeps its point count. Needs
    // the layer values; true when it moved points (firstStepChanged: per
    // layer, whether its first step is no longer the one its values were
    // asked with). It closes in on a Schottky contact too, its first step
    // that fraction of the Debye length at the layer's doping.
    bool gradeHeterointerfaces(std::vector<bool>* firstStepChanged);
    static constexpr double HETERO_STEP = 2.0;
    static constexpr double INTERFACE_STEP = 0.125;
    bool loadLayerValues(int layer, ekLayerValues& values);
    bool updateGradedValues(int layer, int i, ekLayerValues& values);
    void storePoint(int i, int layer, const ekLayerValues& values);
    void storeDopant(int i, const ekLayerValues& values);
    void storeTraps(int i, int layer, const ekLayerValues& values);
    // Warns, once per layer and level slot, that the energy E (eV) of a
    // level lies beyond half the point's bandgap Eg (eV), where it is
    // capped; source says where the energy came from.
    void warnCappedLevel(int layer, int slot, const std::wstring& source, double E, double Eg);
    // The same for a trap level that half the gap from the intrinsic level
    // would put beyond the band edge on its side (the intrinsic level lies
    // off midgap by kT/2 ln(NV/NC)): it is kept at that edge, E eV changed
    // to used eV, where skew (eV) is the intrinsic level above midgap.
    void warnLevelAtBandEdge(int layer, int slot, const std::wstring& source, double E, double used,
                             bool donorLike, double skew);
    // Marks point i (the first of its layer) as an interface point and
    // stores the earlier layer's values there, from that layer's values
    // at its last point, in the interface's side entry.
    bool storeInterfaceSide(int i, int earlier, ekLayerValues valuesBefore);
    void storeContacts();
    // Normalised band values of a layer's model values: Eg, Chi, NC, NV,
    // ni and the band offsets against the reference layer.
    void bandValues(const ekLayerValues& values, double* Eg, double* Chi, double* NC, double* NV,
                    double* ni, double* offN, double* offP) const;
    // Normalised active dopant of a layer's model values (kind 0 when the
    // density is negligible): density, energy (capped at Eg/2 and lowered
    // with the density), lifetimes.
    void dopantValues(const ekLevelValues& level, double Eg, bool graded, uint8_t* kind, double* N,
                      double* E, double* taun, double* taup) const;
    // The point that stands for a layer's bulk: its first point that is not
    // shared with the layer before.
    int bulkPoint(int layer) const;
    // Dopant density of point i, donors positive (normalised).
    double signedDoping(int i) const;
    // Junction zones from the neutral bulk of each layer.
    void computeJunctions(const std::vector<ekNeutralPoint>& bulk);
    bool computePolarisation();
    // A bound sheet charge beyond any crystal's is warned, naming where it
    // sits and the keys that made it (scale: the device's polarisation
    // scale).
    void warnUnphysicalPolarisation(double scale) const;

    ekMeshFields& mesh;
    ElecDevice* device;
    const ekNormalisation& norm;
    nuSigma* sigma;
    ekStructureInputs in;
    int layers = 0;
    double deviceLength = 0.0;
    std::vector<ekLayerGeometry> geometry;
    std::vector<ekLayerValues> values;
    bool ownLevelCapsSaid[ekMeshFields::LAYERS_MAX * LEVEL_SLOTS] = {};
};

// The one rule for a material value at a point shared by two layers: a
// before, b after; flags 0x10 arithmetic, 0x20 harmonic mean; the mean
// must lie between the two values, otherwise b.
double ek_interfaceMean(double a, double b, int flags);
