// Creating and freeing a device, and its layer list.
#include "device.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "docHooks.h"
#include "document.h"
#include "kovbase.h"
#include "kovMeshLadder.h"
#include "kovMeshPointsRule.h"
#include "kovParser.h"
#include "settings.h"

namespace {

// Falls back to the material "Si" when no document settings are available.
const char* defaultMaterial()
{
    const Settings* settings = Doc_settings();
    return settings != nullptr ? settings->DefaultMaterial : "Si";
}

// Reports the full layer list both through the info hook and on the console, with the same
// message.
void refuseFull()
{
    Doc_hooks().showInfo("[ERROR]   cannot inset layer: maximum number (9) reached.", 1);
    Doc_printColored("[ERROR]   cannot inset layer: maximum number (9) reached.\n");
}

// Does no bounds check: every caller first confirms both positions with inList.
void swapLayers(Device* device, int a, int b)
{
    Layer* t = device->layers[a];
    device->layers[a] = device->layers[b];
    device->layers[b] = t;
}

bool inList(const Device* device, int position)
{
    return position >= 0 && position < device->layerCount;
}

}  // namespace

// Allocates a zeroed device, so any record or section not yet created is null if a later step
// fails and Device_free has to undo a partial build. The three records get their names and values,
// and every record is marked revision 2.
Device* Device_create(const char* name)
{
    auto* device = static_cast<Device*>(kov_MemoryAlloc(sizeof(Device)));
    if (device == nullptr) {
        return nullptr;
    }
    std::memset(device, 0, sizeof *device);
    device->recordCount = DEVICE_RECORDS;
    bool ok = true;
    // Stops at the first failed allocation, leaving the remaining records null.
    for (int i = 0; i < DEVICE_RECORDS && ok; ++i) {
        ok = (device->records[i] = Param_alloc()) != nullptr;
    }
    if (ok) {
        Param_setText(device->records[0], "Name", 0, name != nullptr ? name : "");
        Param_setLimited(device->records[1], "Temperature", 1, 300, 1,
                         kov_findKeyLimit(KovKeySection::DEVICE, "Temperature"));
        Param_setLimited(device->records[2], "Polarization.Scale", 2, 0, 0.1,
                         kov_findKeyLimit(KovKeySection::DEVICE, "Polarization.Scale"));
        // Reached only when every record was allocated, so no null is dereferenced here.
        for (ParamRecord* r : device->records) {
            r->revision = 2;
        }
        device->anode = Contact_create("Anode");
        device->cathode = Contact_create("Cathode");
        device->voltage = VoltageSection_create("Voltage");
        device->light = LightSection_create("Light");
        device->numeric = NumericSection_create("Numeric");
        device->command = CommandSection_create("Command");
        device->header = static_cast<char*>(kov_MemoryAlloc(DEVICE_HEADER_SIZE));
        ok = device->anode && device->cathode && device->voltage && device->light &&
             device->numeric && device->command && device->header;
    }
    if (!ok) {
        Device_free(&device);
        return nullptr;
    }
    // The header is cleared and the parser created only once every earlier allocation has
    // succeeded.
    std::memset(device->header, 0, DEVICE_HEADER_SIZE);
    device->parser = kov_ParserCreate();
    // Its variables are named and written as the device file does.
    kov_ParserUseReferences(device->parser);
    return device;
}

// Accepts a null pointer or a pointer to null and does nothing. It frees layers up to layerCount
// and the lazily created kept-line blocks per section.
void Device_free(Device** pointer)
{
    if (pointer == nullptr || *pointer == nullptr) {
        return;
    }
    Device* device = *pointer;
    for (ParamRecord*& r : device->records) {
        Param_free(&r);
    }
    for (int i = 0; i < device->layerCount; ++i) {
        Layer_free(&device->layers[i]);
    }
    device->layerCount = 0;
    Contact_free(&device->cathode);
    Contact_free(&device->anode);
    ParamSection_free(&device->voltage);
    ParamSection_free(&device->light);
    ParamSection_free(&device->numeric);
    ParamSection_free(&device->command);
    kov_MemoryFreeT(&device->header);
    for (KeptLines*& kept : device->kept) {
        kov_MemoryFreeT(&kept);
    }
    kov_MemoryFreeT(&device->textVariables);
    Notes_free(&device->notes);
    if (device->parser != nullptr) {
        kov_ParserDelete(&device->parser);
    }
    kov_MemoryFreeT(pointer);
}

// Names each layer after its position, Layer1 to LayerN. It runs after every change to the list,
// so a name always matches the current order. Returns 0 for a null device or an empty list.
int Device_renameLayers(Device* device)
{
    if (device == nullptr || device->layerCount <= 0) {
        return 0;
    }
    for (int i = 0; i < device->layerCount; ++i) {
        std::snprintf(device->layers[i]->name, sizeof device->layers[i]->name, "Layer%d", i + 1);
    }
    return 1;
}

// The new layer is stored first so that index layerCount - 2 is the former last layer, whose
// settings it copies. A first layer instead gets the default material as an acceptor.
Layer* Device_appendLayer(Device* device)
{
    if (device == nullptr) {
        return nullptr;
    }
    if (device->layerCount >= DEVICE_LAYERS_MAX) {
        refuseFull();
        return nullptr;
    }
    Layer* layer = Layer_create();
    if (layer == nullptr) {
        return nullptr;
    }
    device->layers[device->layerCount++] = layer;
    if (device->layerCount > 1) {
        Layer_copy(device->layers[device->layerCount - 2], layer, 0, 0, nullptr);
    } else {
        Layer_setMaterial(layer, defaultMaterial(), layer->label, DOPANT_ACCEPTOR);
    }
    Layer_updateColors(layer);
    Device_renameLayers(device);
    return layer;
}

// A position of -1 puts a layer with the default material at the front. For a position p below the
// last layer, the copy of layer p goes into slot p and the others shift back. For example, with
// three layers and p = 1, the old layer 1 moves to slot 2 and the copy takes slot 1. For p at the
// last layer, the copy is appended after it.
Layer* Device_insertLayer(Device* device, int position)
{
    if (device == nullptr) {
        return nullptr;
    }
    if (device->layerCount >= DEVICE_LAYERS_MAX) {
        refuseFull();
        return nullptr;
    }
    if (position < -1 || position > device->layerCount - 1) {
        return nullptr;
    }
    // The source is taken before the shift, which would otherwise change what slot p holds.
    Layer* source = position >= 0 ? device->layers[position] : nullptr;
    Layer* layer = Layer_create();
    if (layer == nullptr) {
        return nullptr;
    }
    if (device->layerCount > 0 && position <= device->layerCount - 2) {
        const int at = position < 0 ? 0 : position;
        for (int i = device->layerCount; i > at; --i) {
            device->layers[i] = device->layers[i - 1];
        }
        device->layers[at] = layer;
    } else {
        device->layers[device->layerCount] = layer;
    }
    ++device->layerCount;
    if (source != nullptr) {
        Layer_copy(source, layer, 0, 0, nullptr);
    } else {
        Layer_setMaterial(layer, defaultMaterial(), layer->label, DOPANT_ACCEPTOR);
    }
    Layer_updateColors(layer);
    Device_renameLayers(device);
    return layer;
}

// Moves one layer from `from` to `to` and shifts the layers between them by one. For example, with
// four layers, from 0 to 3, slots 0 to 2 take layers 1 to 3 and the taken layer lands in slot 3.
// For neighbours, or a list of two, that shift is the same as a swap. Returns the moved layer.
Layer* Device_moveLayer(Device* device, int from, int to)
{
    if (device == nullptr || device->layerCount > DEVICE_LAYERS_MAX || !inList(device, from) ||
        !inList(device, to) || from == to) {
        return nullptr;
    }
    if (device->layerCount == 2 || from - to == 1 || to - from == 1) {
        swapLayers(device, from, to);
    } else {
        Layer* taken = device->layers[from];
        if (to < from) {
            for (int i = from; i > to; --i) {
                device->layers[i] = device->layers[i - 1];
            }
        } else {
            for (int i = from; i < to; ++i) {
                device->layers[i] = device->layers[i + 1];
            }
        }
        device->layers[to] = taken;
    }
    Device_renameLayers(device);
    return device->layers[to];
}

// Swaps the layer with the one after it and returns the moved layer at its new position; it fails
// at the last layer.
Layer* Device_moveLayerDown(Device* device, int position)
{
    if (device == nullptr || device->layerCount > DEVICE_LAYERS_MAX || !inList(device, position) ||
        !inList(device, position + 1)) {
        return nullptr;
    }
    swapLayers(device, position, position + 1);
    Device_renameLayers(device);
    return device->layers[position + 1];
}

// The mirror of Device_moveLayerDown: it swaps with the previous layer and fails at the first.
Layer* Device_moveLayerUp(Device* device, int position)
{
    if (device == nullptr || device->layerCount > DEVICE_LAYERS_MAX || !inList(device, position) ||
        !inList(device, position - 1)) {
        return nullptr;
    }
    swapLayers(device, position, position - 1);
    Device_renameLayers(device);
    return device->layers[position - 1];
}

// Refuses to take the only remaining layer. It closes the gap, clears the vacated last slot and
// hands the layer to the caller, who then owns it.
Layer* Device_takeLayer(Device* device, int position)
{
    if (device == nullptr || device->layerCount < 2 || !inList(device, position)) {
        return nullptr;
    }
    Layer* taken = device->layers[position];
    for (int i = position; i < device->layerCount - 1; ++i) {
        device->layers[i] = device->layers[i + 1];
    }
    device->layers[device->layerCount - 1] = nullptr;
    --device->layerCount;
    Device_renameLayers(device);
    return taken;
}

// The position may equal layerCount, which appends. The device takes ownership of the layer only
// when this returns 1.
int Device_putLayer(Device* device, int position, Layer* layer)
{
    if (device == nullptr || layer == nullptr || device->layerCount >= DEVICE_LAYERS_MAX ||
        position < 0 || position > device->layerCount) {
        return 0;
    }
    for (int i = device->layerCount; i > position; --i) {
        device->layers[i] = device->layers[i - 1];
    }
    device->layers[position] = layer;
    ++device->layerCount;
    Device_renameLayers(device);
    return 1;
}

// Built on Device_takeLayer, so it likewise cannot remove the last remaining layer.
int Device_removeLayer(Device* device, int position)
{
    Layer* taken = Device_takeLayer(device, position);
    if (taken == nullptr) {
        return 0;
    }
    Layer_free(&taken);
    return 1;
}

// Unlike Device_removeLayer, this empties the list completely. It returns 0 when the list is
// already empty.
int Device_removeAllLayers(Device* device)
{
    if (device == nullptr || device->layerCount <= 0) {
        return 0;
    }
    for (int i = 0; i < device->layerCount; ++i) {
        Layer_free(&device->layers[i]);
    }
    device->layerCount = 0;
    return 1;
}

namespace {

// Reads the value by its type. A missing record counts as zero, so a layer without a Thickness
// adds nothing to the total.
double recordNumber(const ParamRecord* record)
{
    if (record == nullptr) {
        return 0.0;
    }
    return record->type == PARAM_INTEGER ? record->value.integer : record->value.real;
}

// round(t / (S / P)) for a layer of thickness t in a device of total
// thickness S meshed with Numeric.Points P; -1 when S or P is not positive.
int uniformLayerPoints(Device* device, Layer* layer)
{
    // Sums the thickness of every layer. For example, layers of 1 and 3 give S = 4, and if the
    // ladder gives 100 points, a layer of 1 gets round(1 / 0.04) = 25.
    double total = 0.0;
    for (int i = 0; i < device->layerCount; ++i) {
        total += recordNumber(Layer_findParam(device->layers[i], "Thickness"));
    }
    const ParamRecord* asked = Device_findNumericParam(device, "Numeric.Points");
    // Written as !(x > 0.0), so a NaN total or count is also rejected.
    if (asked == nullptr || !(total > 0.0) || !(recordNumber(asked) > 0.0)) {
        return -1;
    }
    // The run builds the uniform mesh with the next size of its ladder, and
    // the layer's share is shown of the count the run uses.
    const double points =
        kov_uniformMeshPoints(static_cast<int>(std::lround(recordNumber(asked))),
                              KOV_MESH_LADDER[0], KOV_MESH_LADDER[KOV_MESH_LADDER_SIZE - 1]);
    const double thickness = recordNumber(Layer_findParam(layer, "Thickness"));
    return static_cast<int>(std::lround(thickness / (total / points)));
}

}  // namespace

// Returns 0 for a null layer and -1 when the numeric section names a mesh other than Layer,
// Uniform or empty. A uniform mesh gives the thickness share. Otherwise the layer's own count is
// returned, raised when the run would raise it.
int Device_getLayerMeshPoints(Document* document, Layer* layer)
{
    if (layer == nullptr) {
        return 0;
    }
    Device* device = document != nullptr ? document->device : nullptr;
    if (device != nullptr && device->numeric != nullptr) {
        // A mesh named by a file gives the point count itself.
        const char* mesh = device->numeric->records[4]->value.text;
        if (strcasecmp(mesh, "Layer") != 0 && strcasecmp(mesh, "Uniform") != 0 && mesh[0] != '\0') {
            return -1;
        }
        // A uniform mesh spreads the device's points evenly: a layer takes
        // its share of them by its thickness.
        if (strcasecmp(mesh, "Uniform") == 0) {
            const int points = uniformLayerPoints(device, layer);
            if (points >= 0) {
                return points;
            }
        }
    }
    // Used as the answer when there is no device, and for every layer that is not raised.
    const int own = layer->records[LR_MESH_POINTS]->value.integer;
    if (device == nullptr) {
        return own;
    }
    // A per-layer mesh: the run raises the count of the layer whose step is
    // too coarse next to the thinnest layer, and the canvas shows the count
    // the run uses.
    const ParamRecord* most = Layer_findParam(layer, "Mesh.Points");
    // The cap passed on is the Mesh.Points maximum when positive, otherwise the layer's own count.
    const KovMeshPointsRaise raise = kov_meshPointsRaise(
        device->layerCount,
        [device](int l) { return recordNumber(Layer_findParam(device->layers[l], "Thickness")); },
        [device](int l) { return device->layers[l]->records[LR_MESH_POINTS]->value.integer; },
        most != nullptr && most->maximum.integer > 0 ? most->maximum.integer : own);
    // Only the one layer that kov_meshPointsRaise picks reports the raised count.
    return raise.layer >= 0 && device->layers[raise.layer] == layer ? raise.used : own;
}

// Creates the zeroed kept-line block for a section on first use. It returns 0 for a section
// outside 0 to SEC_COUNT - 1 or a failed allocation, and otherwise the result of KeptLines_set.
int Device_keepLine(Device* device, int section, const char* key, const char* value,
                    const char* comment)
{
    if (device == nullptr || section < 0 || section >= SEC_COUNT) {
        return 0;
    }
    if (device->kept[section] == nullptr) {
        device->kept[section] = static_cast<KeptLines*>(kov_MemoryAlloc(sizeof(KeptLines)));
        if (device->kept[section] == nullptr) {
            return 0;
        }
        std::memset(device->kept[section], 0, sizeof(KeptLines));
    }
    return KeptLines_set(device->kept[section], key, value, comment);
}
