// "simuldevice.txt": a readable summary of the device the run simulates,
// written before anything is solved.
#include <algorithm>
#include <cwchar>
#include <string>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekLayer.h"
#include "ekLevel.h"
#include "ekResultWriter.h"
#include "ekLimits.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Longest output folder that still leaves room for a file name.
constexpr size_t FOLDER_MAX = 991;

// Builds one layer's block: a "LayerN:" line, then one line with the dopant density, thickness,
// bandgap, affinity and both mobilities in the units written beside them.
std::wstring layerBlock(int number, const ekLayer* layer)
{
    const ekLevel* dopant = layer->getDopant();
    // Only a donor dopant is labelled ND; a dopant of any other kind is labelled NA, and a layer
    // without a dopant is written as NA = 0.
    const bool donor = dopant != nullptr && dopant->getType() == ekLimits::KIND_DONOR;
    std::wstring text =
        L"   Layer" + std::to_wstring(number) + L":\n     " + (donor ? L"ND" : L"NA") + L" = ";
    ekResult::appendNumber(text, dopant != nullptr ? dopant->getN() : 0.0);
    text += L" 1/cm3   t = ";
    ekResult::appendNumber(text, layer->getThickness());
    text += L" um   Eg = ";
    ekResult::appendNumber(text, layer->getBandgap());
    text += L" eV   Chi = ";
    ekResult::appendNumber(text, layer->getAffinity());
    text += L" eV   un = ";
    ekResult::appendNumber(text, layer->getMobn());
    text += L" cm2/Vs   up = ";
    ekResult::appendNumber(text, layer->getMobp());
    text += L" cm2/Vs\n";
    return text;
}

}  // namespace

// Writes nothing when the simulator is blocked or the device fails its check; otherwise it writes
// the header and one block per layer.
void ekSimulator::saveDevice()
{
    if (isBlocked()) {
        return;
    }
    ek_resetSigma(sigma);
    // Keeps at most FOLDER_MAX characters of the output folder before the file name is appended.
    std::wstring path(output.folder, std::min(std::wcslen(output.folder), FOLDER_MAX));
    path += L"simuldevice.txt";
    // The device length is passed multiplied by norm.length, not in its normalised form.
    if (!ekResult::deviceValid(device, deviceLength * norm.length, Points, sigma)) {
        return;
    }
    std::wstring why;
    FILE* f = ekResult::open(path, &why);
    if (f == nullptr) {
        ekResult::logCannotOpen(sigma, path, why);
        return;
    }
    printHeader(f, TAG_DE);
    std::wstring text = L"#\n";
    const int layers = device->getLayerCount();
    // A device without layers still gets its file, with an error line where the layer blocks would
    // be.
    if (layers < 1) {
        text += L"[ERROR]   The device '";
        text += device->getName();
        text += L"' does not contain any layer.\n";
    } else {
        if (sigma->isVerbose()) {
            text += L"Device '";
            text += device->getName();
            text += L"': " + std::to_wstring(layers) + (layers == 1 ? L" layer:\n" : L" layers:\n");
        }
        // A missing layer is skipped but keeps its number, so each block's number stays its
        // position plus one.
        for (int i = 0; i < layers; ++i) {
            const ekLayer* layer = device->getLayer(i);
            if (layer != nullptr) {
                text += layerBlock(i + 1, layer);
            }
        }
    }
    kov_FileWriteW(f, text.c_str());
    // When closing fails, the verbose message is not written.
    if (!ekResult::close(f, sigma)) {
        return;
    }
    if (sigma->isVerbose()) {
        sigma->update(
            ek_format(L"[INFO]    device summary saved to \"%ls\"\n", path.c_str()).c_str(), 0);
    }
}
