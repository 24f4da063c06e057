// The document record: creation from a file, a template or an example,
// its device, file name, file time and modified flag.
#include "document.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "device.h"
#include "docHooks.h"
#include "kovbase.h"
#include "settings.h"

namespace {

// Modification time of a file in nanoseconds, 0 when it cannot be read.
long long modificationTime(const char* path)
{
    // A null path gives 0 without asking the library; otherwise only a return of 1 from
    // kov_getFileTimes counts, and the zeroed times are never read on failure.
    kov_FileTimes times{};
    return path != nullptr && kov_getFileTimes(path, 0, &times, 0) == 1 ? times.modified : 0;
}

// The folder given by the hooks wins over the one kov_getAppDirA finds; out starts empty, so a
// caller can test out[0] to see that neither gave a folder.
void programFolder(char* out, size_t size)
{
    out[0] = '\0';
    const char* given = Doc_hooks().appDir();
    if (given != nullptr) {
        kov_copyA(out, size, given);
    } else {
        kov_getAppDirA(out, size);
    }
}

// A document with its empty device, not current yet; null when memory ran
// out.
Document* newDocument()
{
    auto* document = static_cast<Document*>(kov_MemoryAlloc(sizeof(Document)));
    if (document == nullptr) {
        return nullptr;
    }
    // Zeroing the record means the filename is empty, fileTime is 0 (so Document_isChangedOnDisk
    // reports 0), modified is 0 and loadingDevice is null until set.
    std::memset(document, 0, sizeof *document);
    document->device = Device_create("Solar Cell");
    if (document->device == nullptr) {
        kov_MemoryFreeT(&document);
    }
    return document;
}

// Frees the devices and the record without the endRun and setDocument hooks that Document_free
// calls, for a document whose caller has already made the previous one current again.
void discard(Document* document)
{
    Device_free(&document->device);
    Device_free(&document->loadingDevice);
    kov_MemoryFreeT(&document);
}

// A new device that could not be built leaves the one shown as it was: the
// window always has a device to edit, save and run.
void refuseNewDocument()
{
    // The same text goes to the info area and, with an "[ERROR]   " prefix and a newline, to the
    // colored log.
    const char* text = "Cannot create a new device: out of memory (the device shown is kept)";
    Doc_hooks().showInfo(text, 1);
    Doc_hooks().printColored((std::string("[ERROR]   ") + text + "\n").c_str());
}

// Fills the device from a template or example row; false when a layer
// could not be made.
bool fillFromRow(Document* document, const DocRow& row, bool builtInTemplates)
{
    // A slot with a null material is skipped, so a row's layer list may hold empty slots. When a
    // layer fails, the layers already appended stay, and the caller discards the whole document.
    Device* device = document->device;
    Device_setDeviceParam(device->records, "Name", row.name, nullptr, nullptr, 0);
    const Settings* settings = Doc_settings();
    for (const DocLayerSlot& slot : row.layers) {
        if (slot.material == nullptr) {
            continue;
        }
        Layer* layer = Device_appendLayer(device);
        if (layer == nullptr) {
            return false;
        }
        // Built-in templates take the material from the settings' DefaultMaterial, or "Si" when
        // there are no settings; example rows keep each slot's own material.
        const char* material = builtInTemplates
                                   ? (settings != nullptr ? settings->DefaultMaterial : "Si")
                                   : slot.material;
        Layer_setMaterial(layer, material, layer->label, slot.type);
        Layer_setParam(layer, "Thickness", slot.thickness, nullptr, nullptr, 0);
        Layer_setParam(layer, "Dopant.N", slot.dopantN, nullptr, nullptr, 0);
        // Both carrier lifetimes get the one value from the slot.
        Layer_setParam(layer, "Dopant.Taun", slot.lifetime, nullptr, nullptr, 0);
        Layer_setParam(layer, "Dopant.Taup", slot.lifetime, nullptr, nullptr, 0);
        Layer_setParam(layer, "Mesh.Points", slot.meshPoints, nullptr, nullptr, 0);
        Layer_updateColors(layer);
    }
    Device_setVoltageParam(device, "Voltage.Source", row.voltageSource, nullptr, nullptr, 0);
    Device_setVoltageParam(device, "Voltage.Start", row.voltageStart, nullptr, nullptr, 0);
    Device_setVoltageParam(device, "Voltage.End", row.voltageEnd, nullptr, nullptr, 0);
    Device_setVoltageParam(device, "Voltage.Step", row.voltageStep, nullptr, nullptr, 0);
    Device_setVoltageParam(device, "Voltage.Jinf", row.voltageJinf, nullptr, nullptr, 0);
    Device_setVoltageParam(device, "Voltage.Jsup", row.voltageJsup, nullptr, nullptr, 0);
    Device_setLightItem(device, "Light.Source", row.lightSource, nullptr, nullptr, 0);
    Device_setLightItem(device, "Light.Start", row.lightStart, nullptr, nullptr, 0);
    Device_setLightItem(device, "Light.End", row.lightEnd, nullptr, nullptr, 0);
    Device_setLightItem(device, "Light.Step", row.lightStep, nullptr, nullptr, 0);
    // The check compares text exactly: anodePhi "0.0" leaves the anode as created, while "4.5"
    // sets Anode.Phi to 4.5 and Anode.Type to Schottky; "0" or "0.00" would also take the Schottky
    // branch.
    if (std::strcmp(row.anodePhi, "0.0") != 0) {
        Device_setAnodeItem(device, "Anode.Phi", row.anodePhi, nullptr, nullptr, 0);
        Device_setAnodeItem(device, "Anode.Type", "Schottky", nullptr, nullptr, 0);
    }
    if (std::strcmp(row.cathodePhi, "0.0") != 0) {
        Device_setCathodeItem(device, "Cathode.Phi", row.cathodePhi, nullptr, nullptr, 0);
        Device_setCathodeItem(device, "Cathode.Type", "Schottky", nullptr, nullptr, 0);
    }
    Device_setNumericParam(device, "Numeric.Mesh", row.numericMesh, nullptr, nullptr, 0);
    Device_setNumericParam(device, "Numeric.Points", row.numericPoints, nullptr, nullptr, 0);
    return true;
}

}  // namespace

Device* Document_valueDevice(Document* document)
{
    if (document == nullptr) {
        return nullptr;
    }
    // While loadingDevice is set, values are read from it instead of the device shown.
    return document->loadingDevice != nullptr ? document->loadingDevice : document->device;
}

Document* Document_create(const char* path, const DocRow* rows, int id)
{
    // Without settings nothing is created and the current document stays as it was.
    if (Doc_settings() == nullptr) {
        return nullptr;
    }
    // The document shown goes only once its successor is whole: values are
    // read against the current document, so the new one is current while
    // it is filled, and the old one comes back when that fails.
    Document* previous = Doc_document();
    Document* document = newDocument();
    if (document == nullptr) {
        refuseNewDocument();
        return nullptr;
    }
    // The document becomes current before it is filled, because values are read against the
    // current document.
    Doc_hooks().setDocument(document);
    document->number = Doc_hooks().nextDocumentNumber();
    document->plotAfterRun = 1;
    // Document_setFilename keeps the path only when the file exists, so a missing path leaves the
    // filename empty.
    Document_setFilename(document, path);

    char folder[DOC_PATH_SIZE];
    programFolder(folder, sizeof folder);
    // The driver, run option and plot tool paths are set only when a program folder was found; the
    // comm and plot options are set in every case.
    if (folder[0] != '\0') {
        const std::string programs = folder;
        kov_copyA(document->driverPath, DOC_PATH_SIZE, (programs + "kovracomp").c_str());
        kov_copyA(document->runOption, DOC_PATH_SIZE, "-run");
        kov_copyA(document->plotToolPath, DOC_PATH_SIZE, (programs + "kovraplot").c_str());
    }
    kov_copyA(document->commOption, sizeof document->commOption, "-comm");
    kov_copyA(document->plotOption, DOC_PATH_SIZE, "-kovra");
    document->plotProcessId = -1;

    // A file that loads ends here, with the modified flag cleared; the template rows, canvasState
    // and the "loaded" message are not used in this path.
    if (path != nullptr && path[0] != '\0' && Device_load(document, path) == 1) {
        Document_free(previous);
        Document_setModified(document, 0);
        Document_refreshViews(document);
        return document;
    }

    const bool builtInTemplates = rows == nullptr || rows == TemplateTable;
    const DocRow* table = rows != nullptr ? rows : TemplateTable;
    // A negative id is read as 0. The search stops at the row whose id is -1, and an id it does
    // not find falls back to TemplateTable[0] even when rows is another table; for example, an
    // absent id 7 picks TemplateTable[0], which then counts as built in and takes the default
    // material.
    const int wanted = id < 0 ? 0 : id;
    const DocRow* row = &TemplateTable[0];
    for (const DocRow* r = table; r->id != -1; ++r) {
        if (r->id == wanted) {
            row = r;
            break;
        }
    }
    if (!fillFromRow(document, *row, builtInTemplates || row == &TemplateTable[0])) {
        // The previous document is current again and untouched, so the window keeps a device to
        // edit.
        Doc_hooks().setDocument(previous);
        discard(document);
        refuseNewDocument();
        return nullptr;
    }
    Document_free(previous);
    // The first ten canvasState entries start at 0 and entries 10 to 13 at -1.
    for (int i = 0; i < 14; ++i) {
        document->canvasState[i] = i < 10 ? 0 : -1;
    }
    char info[128];
    std::snprintf(info, sizeof info, "'%s' loaded", row->name);
    Doc_hooks().showInfo(info, 0);
    Document_refreshViews(document);
    return document;
}

void Document_free(Document* document)
{
    if (document == nullptr) {
        return;
    }
    // Any run is ended before the document stops being current and its devices are freed.
    Doc_hooks().endRun(document, 1);
    // The document stops being current before its device goes, so nothing
    // bound to the device outlives it.
    if (Doc_document() == document) {
        Doc_hooks().setDocument(nullptr);
    }
    Device_free(&document->device);
    Device_free(&document->loadingDevice);
    kov_MemoryFreeT(&document);
}

void Document_refreshViews(Document* document)
{
    if (document == nullptr) {
        return;
    }
    const DocHooks& hooks = Doc_hooks();
    hooks.fillLayerList();
    hooks.updateActionbar();
    hooks.updateTitle();
    hooks.showLayer();
}

int Document_setDevice(Document* document, Device* device)
{
    // A device with no layers is refused and the document keeps its own.
    if (document == nullptr || device == nullptr || device->layerCount <= 0) {
        return 0;
    }
    // Passing the device already shown frees nothing and fires no deviceReplaced hook, but
    // loadingDevice is still set to null and the views are refreshed.
    const bool replaced = document->device != device;
    if (replaced) {
        Device_free(&document->device);
    }
    document->device = device;
    document->loadingDevice = nullptr;
    if (replaced) {
        Doc_hooks().deviceReplaced();
    }
    Document_refreshViews(document);
    return 1;
}

void Document_clearResults(Document* document)
{
    if (document == nullptr) {
        return;
    }
    // Results are zeroed and every result path becomes an empty string.
    std::memset(&document->results, 0, sizeof document->results);
    for (char* path : document->resultPaths) {
        path[0] = '\0';
    }
}

void Document_setModified(Document* document, int modified)
{
    if (document == nullptr) {
        return;
    }
    document->modified = modified;
    Doc_hooks().updateSaveButton();
    Doc_hooks().updateTitle();
}

int Document_isModified(const Document* document)
{
    return document != nullptr ? document->modified : 0;
}

int Document_isChangedOnDisk(Document* document)
{
    // A fileTime of 0, kept before any save or load or from an unreadable time, reports no change;
    // otherwise only a strictly later time counts.
    if (document == nullptr || document->fileTime == 0 || !Document_fileExists(document)) {
        return 0;
    }
    return modificationTime(document->filename) > document->fileTime ? 1 : 0;
}

int Document_fileExists(Document* document)
{
    if (document == nullptr || document->filename[0] == '\0') {
        return 0;
    }
    return kov_fileExistsA(document->filename);
}

char* Document_getFilename(Document* document)
{
    return document != nullptr ? document->filename : nullptr;
}

void Document_setFilename(Document* document, const char* path)
{
    if (document == nullptr) {
        return;
    }
    if (path != nullptr && path[0] != '\0' && kov_fileExistsA(path) != 0) {
        // The stored name is the full path from Document_fullPath, cut to DOC_PATH_SIZE by
        // kov_copyA.
        kov_copyA(document->filename, DOC_PATH_SIZE, Document_fullPath(path).c_str());
    } else {
        document->filename[0] = '\0';
    }
}

std::string Document_fullPath(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        return {};
    }
    std::string text = path;
    // Separators are normalized before the path is made absolute. When absolute fails, that
    // normalized text is returned as it is; otherwise "a/./b/../c.kovra" becomes the working
    // folder followed by "/a/c.kovra", in forward slashes.
    kov_normalizeSeparatorsA(text.data());
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(text, error);
    return error ? text : full.lexically_normal().generic_string();
}

void Document_keepFileTime(Document* document)
{
    if (document != nullptr) {
        // Kept after a load or save, this is the time Document_isChangedOnDisk compares against.
        document->fileTime = modificationTime(document->filename);
    }
}

int Document_saveDropsLines(Document* document, const char* path)
{
    if (document == nullptr || path == nullptr || path[0] == '\0') {
        return 0;
    }
    // The path is checked only for being non-empty; the line count returned stays until
    // Device_save clears it after a successful write.
    return document->readEndLine > 0 ? document->readEndLine : 0;
}

int Document_saveDropsSkipped(Document* document, int* line, std::string* text)
{
    if (document == nullptr || document->skippedLines <= 0) {
        return 0;
    }
    // The outputs are filled only when lines were skipped, and each may be null.
    if (line != nullptr) {
        *line = document->firstSkippedLine;
    }
    if (text != nullptr) {
        *text = document->firstSkippedText;
    }
    return document->skippedLines;
}

void Document_stopRun(Document* document)
{
    if (document != nullptr) {
        // Ends the run with the same argument Document_free uses.
        Doc_hooks().endRun(document, 1);
    }
}
