// Layer: one semiconductor layer of the device stack with its 108
// parameter records, its material, its display colours and the key table
// of a "[LayerN]" section.
#pragma once

#include <string>
#include <vector>

#include "keptLines.h"
#include "notes.h"
#include "param.h"

constexpr int LAYER_RECORDS = 108;

// Dopant type codes.
constexpr int DOPANT_INTRINSIC = 0;
constexpr int DOPANT_DONOR = 16;
constexpr int DOPANT_ACCEPTOR = 32;
constexpr int DOPANT_UNKNOWN = 127;

// Record numbers the document names directly.
enum LayerRecord {
    LR_NAME = 0,
    LR_LABEL = 1,
    LR_MATERIAL = 2,
    LR_COMPOSITION_X = 3,
    LR_THICKNESS = 5,
    LR_BANDGAP = 6,
    LR_BANDGAP_BOWING = 7,
    LR_BANDGAP_TYPE = 8,
    LR_AFFINITY = 9,
    LR_AFFINITY_BOWING = 10,
    LR_MOBILITY_N = 44,
    LR_MOBILITY_P = 45,
    LR_DOPANT_N = 46,
    LR_DOPANT_TYPE = 53,
    LR_TRAP1 = 54,
    LR_DOPANT_MODEL = 96,
    LR_DOPING_MODEL = 97,
    LR_TRAP_MODEL = 98,
    LR_TRAP_COUNT = 99,
    LR_MESH_POINTS = 107
};

struct Layer {
    char name[32];
    char label[32];
    char reference[128];
    int dopingColor[3];
    int bandgapColor[3];
    int meshColor[3];
    int canvasRect[4];
    int count;
    ParamRecord* records[LAYER_RECORDS];
    // Keys of the device file that the engine reads and this record set
    // does not hold, kept as written so that an open-and-save keeps them.
    KeptLines kept;
    // Comment lines of its section that are no record's comment; they stay
    // with the layer wherever it moves and are not copied with its values.
    Notes* notes;
};

struct KeyEntry {
    const char* key;
    long long number;
};

// The layer's key table ({key, record number}, ended by a null key).
extern const KeyEntry LayerKeys[];
// Keys of a layer section the engine reads that no record holds.
extern const char* const LayerKeptKeys[];
// Colour rows {R, G, B} of the canvas.
extern const int LayerColorTable[62][3];

Layer* Layer_create();
void Layer_free(Layer** layer);
int Layer_setMaterial(Layer* layer, const char* name, const char* label, int dopantType);
// Copies every record; the target's Lua models (LayerModelKeys) become
// "None", as a new layer made from another starts without them.
void Layer_copy(const Layer* source, Layer* target, int keepDoping, int keepThickness,
                int* changed);
// The same copy with the source's Lua models kept: a
// layer copied back from its own scratch copy loses nothing.
void Layer_copyKeepingModels(const Layer* source, Layer* target, int keepDoping, int keepThickness,
                             int* changed);
// The Lua model keys of a layer that hold for its material only, ended by
// a null key.
extern const char* const LayerModelKeys[];
// The model keys of the layer that name a Lua script, in LayerModelKeys order.
std::vector<std::string> Layer_modelsInUse(Layer* layer);
// Sets every model of LayerModelKeys to "None", counting those that changed.
void Layer_dropModels(Layer* layer, int* changed);
int Layer_setParam(Layer* layer, const char* key, const char* text, const char* comment,
                   int* changed, int console);
int Layer_getValueText(Layer* layer, const char* key, char* out);
ParamRecord* Layer_findParam(Layer* layer, const char* key);
int Layer_getDopantType(Layer* layer);
int Layer_setDopantType(Layer* layer, int code);
void Layer_updateColors(Layer* layer);
void Layer_resetDopantItems(Layer* layer, int dopantType, double taun, double taup);
void Layer_resetMobilityItems(Layer* layer, double mobilityN, double mobilityP);
int Material_getBinaries(const char* name, char* first, char* second);
// 1 when the layer's material is an alloy: its run then takes every key of
// kovAlloyKeys.h from the two end members, never from the layer's records.
int Layer_isAlloy(Layer* layer);
// What the run of an alloy layer takes for each key of kovAlloyKeys.h, in
// that list's order: x·A + (1 − x)·B of its end members A and B (the
// values a layer of each material receives), less x·(1 − x) times the
// layer's bowing for the bandgap and the affinity. 0 for a layer that is no
// alloy (values untouched).
int Layer_alloyValues(Layer* layer, double* values);
// The values of an alloy layer's two end members for each key of
// kovAlloyKeys.h, in that list's order, before any mixing; 0 for a layer
// that is no alloy.
int Layer_alloyEnds(Layer* layer, double* firsts, double* seconds);
// The layer's bowing of a key of that list: Bandgap.Bowing for "Bandgap",
// Affinity.Bowing for "Affinity", 0 for every other key.
double Layer_alloyBowing(Layer* layer, const char* key);
// An alloy layer's records of the derived keys go out of use, so that its
// file holds only what its run takes; other layers are left alone.
void Layer_settleAlloy(Layer* layer);
// Decodes "I", "Donor", "p", ... (any case) into a dopant type code.
int Dopant_decode(const char* text);
