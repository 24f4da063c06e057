// Reading and writing the settings file "kovradevice.kovr".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "docHooks.h"
#include "document.h"
#include "kovbase.h"
#include "libkovra.h"
#include "materials.h"
#include "settings.h"

namespace {

// The second number of each key matches the kind that Settings_writeConfig gives Config_setValue
// for it: 1 for paths and words, 0 for Yes/No switches and numbers. The {nullptr, 0} entry ends
// the list.
const ConfigKey COMMON_KEYS[] = {{"DefaultMaterial", 1}, {"DefaultInput", 1}, {"DeviceColorize", 1},
                                 {"TerminalPath", 1},    {"TerminalArgs", 1}, {nullptr, 0}};
// Both readConfig and writeConfig build these names with "FileRecent%02d" for 1 to
// SETTINGS_RECENT, so the twelve entries here correspond to that count.
const ConfigKey RECENT_KEYS[] = {
    {"FileLastOpenEnable", 0}, {"FileLastOpen", 1}, {"FileRecent01", 1}, {"FileRecent02", 1},
    {"FileRecent03", 1},       {"FileRecent04", 1}, {"FileRecent05", 1}, {"FileRecent06", 1},
    {"FileRecent07", 1},       {"FileRecent08", 1}, {"FileRecent09", 1}, {"FileRecent10", 1},
    {"FileRecent11", 1},       {"FileRecent12", 1}, {nullptr, 0}};
// ReopenRecent belongs to the file's layout only; no value is read or written.
const ConfigKey GUI_KEYS[] = {{"WindowMainWidth", 0},
                              {"WindowMainHeight", 0},
                              {"WindowMainMaximized", 0},
                              {"ViewStatusbar", 0},
                              {"ViewActionbar", 0},
                              {"ReopenRecent", 0},
                              {nullptr, 0}};

// Indexed by the DeviceColorize values 0 to 3. Reading stores the index of the matching word, and
// writing takes the word at the stored index.
const char* const COLORIZE_WORDS[] = {"None", "Bandgap", "Doping", "Mesh"};

// Each value is read into a buffer as long as a path field. DefaultMaterial, which is shorter, is
// copied with its own size.
struct Value {
    char text[SETTINGS_PATH_SIZE];
};

// Reads into out->text, bounded by its size. The text is used only when Config_getValue answers
// nonzero.
bool get(const Config* config, const char* section, const char* key, Value* out)
{
    return Config_getValue(config, section, key, out->text, sizeof out->text) != 0;
}

// "Yes"/"No" read exactly, or ignoring case.
void readSwitch(const char* text, int* field, bool ignoreCase)
{
    auto same = [&](const char* word) {
        return ignoreCase ? strcasecmp(text, word) == 0 : std::strcmp(text, word) == 0;
    };
    // Any other text, such as "yes" when case counts or "1", leaves the field as it was, so it
    // keeps its default.
    if (same("No")) {
        *field = 0;
    } else if (same("Yes")) {
        *field = 1;
    }
}

// Keeps the number only when it is at least the minimum and, if the screen size is known, no
// larger than that screen side. strtol stops at the first non-digit, so "800px" gives 800. With
// minimum 720, "640" is dropped, and so is "1920" on a screen 1600 wide.
void readSize(const char* text, int minimum, bool width, int* field)
{
    char* end = nullptr;
    // Cleared so that an ERANGE left by an earlier call is not taken for this one's overflow.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // end == text means no digit was read; errno is ERANGE when the number overflows a long.
    if (errno != 0 || end == text || value < minimum) {
        return;
    }
    int screenWidth = 0;
    int screenHeight = 0;
    // When no screen size is answered, only the minimum bounds the value.
    if (Doc_hooks().screenSize(&screenWidth, &screenHeight) != 0) {
        const int limit = width ? screenWidth : screenHeight;
        if (value > limit) {
            return;
        }
    }
    *field = static_cast<int>(value);
}

// A file named by the settings is kept with its full path: a relative name
// (written by an older editor) meant the folder the editor was started in.
bool takeExistingFile(const char* text, char* field)
{
    // A missing file leaves the field at its default and returns false, which readConfig uses to
    // remember FileLastOpen as missing.
    if (kov_fileExistsA(text) == 0) {
        return false;
    }
    kov_copyA(field, SETTINGS_PATH_SIZE, Document_fullPath(text).c_str());
    return true;
}

}  // namespace

// The -1 entry with a null name ends the table, and writeConfig stops at it.
const ConfigSection SettingsSchema[] = {{1, "Common", COMMON_KEYS},
                                        {2, "Recent", RECENT_KEYS},
                                        {3, "GUI", GUI_KEYS},
                                        {-1, nullptr, nullptr}};

int Settings_readConfig(Config* config, const char* fileName, Settings* s)
{
    if (config == nullptr || fileName == nullptr || s == nullptr) {
        return 0;
    }
    // Defaults are set before anything can fail, so every return, 0 included, leaves a complete
    // record.
    Settings_setDefaults(s);
    if (Config_load(SettingsSchema, config, fileName) == 0) {
        return 0;
    }
    const int sections = Config_sectionCount(config);
    // Fewer than 1 or more than 4 sections gives 0 with only defaults, even after a successful
    // load.
    if (sections < 1 || sections > 4) {
        return 0;
    }
    Value v;
    // A name Material_isKnown rejects keeps the default. The copy is bounded by the field's 16
    // bytes.
    if (get(config, "Common", "DefaultMaterial", &v) && Material_isKnown(v.text)) {
        kov_copyA(s->DefaultMaterial, sizeof s->DefaultMaterial, v.text);
    }
    if (get(config, "Common", "DefaultInput", &v)) {
        takeExistingFile(v.text, s->DefaultInput);
    }
    if (get(config, "Common", "DeviceColorize", &v)) {
        // Matched ignoring case, so "doping" gives 2. A word that matches none keeps the default.
        for (int i = 0; i < 4; ++i) {
            if (strcasecmp(v.text, COLORIZE_WORDS[i]) == 0) {
                s->DeviceColorize = i;
            }
        }
    }
    if (get(config, "Common", "TerminalPath", &v)) {
        takeExistingFile(v.text, s->TerminalPath);
    }
    if (get(config, "Common", "TerminalArgs", &v)) {
        kov_copyA(s->TerminalArgs, sizeof s->TerminalArgs, v.text);
    }
    // Counts kept entries. Empty values and repeats (compared ignoring case) are skipped, so kept
    // names fill the list from index 0 in file order: "a", "", "A" keep one entry.
    int recent = 0;
    for (int i = 1; i <= SETTINGS_RECENT; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "FileRecent%02d", i);
        if (!get(config, "Recent", key, &v) || v.text[0] == '\0') {
            continue;
        }
        bool known = false;
        for (int j = 0; j < recent && !known; ++j) {
            known = strcasecmp(s->FileRecent[j], v.text) == 0;
        }
        if (!known) {
            // Unlike takeExistingFile, a name whose file is missing is still kept as written. Only
            // existing files are stored with their full path.
            const bool exists = kov_fileExistsA(v.text) != 0;
            kov_copyA(s->FileRecent[recent++], SETTINGS_PATH_SIZE - 1,
                      exists ? Document_fullPath(v.text).c_str() : v.text);
        }
    }
    // Matched exactly, so "yes" keeps the default.
    if (get(config, "Recent", "FileLastOpenEnable", &v)) {
        readSwitch(v.text, &s->FileLastOpenEnable, false);
    }
    // Read only when enabled. If the named file is gone, FileLastOpen keeps its default and the
    // text goes to FileLastOpenMissing.
    if (s->FileLastOpenEnable == 1 && get(config, "Recent", "FileLastOpen", &v) &&
        !takeExistingFile(v.text, s->FileLastOpen)) {
        kov_copyA(s->FileLastOpenMissing, sizeof s->FileLastOpenMissing, v.text);
    }
    if (get(config, "GUI", "WindowMainWidth", &v)) {
        readSize(v.text, 720, true, &s->WindowMainWidth);
    }
    if (get(config, "GUI", "WindowMainHeight", &v)) {
        readSize(v.text, 480, false, &s->WindowMainHeight);
    }
    if (get(config, "GUI", "WindowMainMaximized", &v)) {
        // The only switch read ignoring case.
        readSwitch(v.text, &s->WindowMainMaximized, true);
    }
    if (get(config, "GUI", "ViewStatusbar", &v)) {
        readSwitch(v.text, &s->ViewStatusbar, false);
    }
    if (get(config, "GUI", "ViewActionbar", &v)) {
        readSwitch(v.text, &s->ViewActionbar, false);
    }
    return 1;
}

// Clears the config, adds each schema section with its record count, then sets every value and
// saves. A failed section addition returns 0 before any value is set. FileLastOpen falls back to
// FileLastOpenMissing, so a device not found at start-up stays named until another one is opened.
int Settings_writeConfig(Config* config, const char* fileName, const char* alternativeFileName,
                         const Settings* s)
{
    if (config == nullptr || fileName == nullptr || s == nullptr) {
        return 0;
    }
    Config_removeAll(config);
    for (int i = 0; SettingsSchema[i].name != nullptr; ++i) {
        if (Config_addSection(config, SettingsSchema[i].name,
                              Config_sectionRecordCount(SettingsSchema, config, i)) == 0) {
            return 0;
        }
    }
    auto set = [&](const char* section, const char* key, const char* text, int kind) {
        Config_setValue(config, section, key, text, 0, kind);
    };
    auto yesNo = [](int flag) { return flag != 0 ? "Yes" : "No"; };
    set("Common", "DefaultMaterial", s->DefaultMaterial, 1);
    set("Common", "DefaultInput", s->DefaultInput, 1);
    // A value outside 0 to 3 is written as "None" instead of indexing past COLORIZE_WORDS.
    const int colorize = s->DeviceColorize >= 0 && s->DeviceColorize <= 3 ? s->DeviceColorize : 0;
    set("Common", "DeviceColorize", COLORIZE_WORDS[colorize], 1);
    set("Common", "TerminalPath", s->TerminalPath, 1);
    set("Common", "TerminalArgs", s->TerminalArgs, 1);
    // Stops at the first empty entry. The list that readConfig fills has no gaps, so nothing after
    // it is lost.
    for (int i = 0; i < SETTINGS_RECENT && s->FileRecent[i][0] != '\0'; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "FileRecent%02d", i + 1);
        set("Recent", key, s->FileRecent[i], 1);
    }
    set("Recent", "FileLastOpenEnable", yesNo(s->FileLastOpenEnable), 0);
    set("Recent", "FileLastOpen",
        s->FileLastOpen[0] != '\0' ? s->FileLastOpen : s->FileLastOpenMissing, 1);
    // One buffer serves both sizes; 16 bytes hold any int in decimal.
    char number[16];
    std::snprintf(number, sizeof number, "%d", s->WindowMainWidth);
    set("GUI", "WindowMainWidth", number, 0);
    std::snprintf(number, sizeof number, "%d", s->WindowMainHeight);
    set("GUI", "WindowMainHeight", number, 0);
    set("GUI", "WindowMainMaximized", yesNo(s->WindowMainMaximized), 0);
    set("GUI", "ViewStatusbar", yesNo(s->ViewStatusbar), 0);
    set("GUI", "ViewActionbar", yesNo(s->ViewActionbar), 0);
    // Returns Config_save's answer; alternativeFileName is passed through unchanged.
    return Config_save(config, fileName, alternativeFileName);
}
