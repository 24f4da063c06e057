// Device-file reader: the per-layer mesh's raise of a coarse layer's point
// count, made where the file's lines are known, so that the warning names
// the line of the count it changes.
#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekInputReader.h"
#include "ekLayer.h"
#include "ekMeshPointsRule.h"
#include "nucore.h"

void ekInputReader::applyMeshPointsRule()
{
    if (param->mesh != nuParam::MESH_LAYER) {
        return;  // the uniform and exact meshes do not use the layers' counts
    }
    const ekMeshPointsRaise raise = ek_applyMeshPointsRule(device);
    if (raise.layer < 0) {
        return;
    }
    const std::wstring section = ek_format(L"Layer%01d", raise.layer + 1);
    const std::wstring used = ek_format(L"%d", raise.used);
    if (has(section.c_str(), L"Mesh.Points")) {
        changedValue(section.c_str(), L"Mesh.Points", used, ek_meshPointsReason(raise));
        return;
    }
    // Not given: the default count was raised; the layer's header names it.
    const std::wstring line =
        ek_format(L"[WARNING] at line %d: Mesh.Points of [%ls] (not given: %d) changed to %d (",
                  layerLine(raise.layer + 1) + 1, section.c_str(), raise.given, raise.used) +
        ek_meshPointsReason(raise) + L")\n";
    sigma->update(line.c_str(), 2);
}
