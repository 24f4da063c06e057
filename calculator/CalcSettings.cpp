// The settings file of KovraCalc: schema, window settings and history.
#include "CalcSettings.h"

#include "textPrefs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CalcFiles.h"
#include "kovraHandles.h"

namespace {

// A record with a null name ends the list.
const ConfigKey COMMON_KEYS[] = {{"ViewNumpad", 1}, {"WindowSize", 1}, {nullptr, 0}};

// All 32 history entries: the parser keeps 32 lines, and every line
// written must be read back.
const ConfigKey HISTORY_KEYS[] = {
    {"Expression01", 1}, {"Expression02", 1}, {"Expression03", 1}, {"Expression04", 1},
    {"Expression05", 1}, {"Expression06", 1}, {"Expression07", 1}, {"Expression08", 1},
    {"Expression09", 1}, {"Expression10", 1}, {"Expression11", 1}, {"Expression12", 1},
    {"Expression13", 1}, {"Expression14", 1}, {"Expression15", 1}, {"Expression16", 1},
    {"Expression17", 1}, {"Expression18", 1}, {"Expression19", 1}, {"Expression20", 1},
    {"Expression21", 1}, {"Expression22", 1}, {"Expression23", 1}, {"Expression24", 1},
    {"Expression25", 1}, {"Expression26", 1}, {"Expression27", 1}, {"Expression28", 1},
    {"Expression29", 1}, {"Expression30", 1}, {"Expression31", 1}, {"Expression32", 1},
    {nullptr, 0}};

// n runs 1..32 and gives "Expression01".."Expression32", the same names as HISTORY_KEYS; the two
// must stay in step.
void historyKey(int n, char* key, size_t size) { std::snprintf(key, size, "Expression%02d", n); }

}  // namespace

// The position of each record is its schema index: CALC_SECTION_COMMON, CALC_SECTION_HISTORY and
// CALC_SECTION_FIRST_STYLE count on this order, so inserting a record shifts them.
const ConfigSection SettingsSchema[] = {
    {-1, "Common", COMMON_KEYS},
    {-1, "History", HISTORY_KEYS},
    {-1, "EditorCommon", TEXT_PREFS_COMMON_KEYS},
    {0, "EditorDefault", TEXT_PREFS_STYLE_KEYS},
    {5, "EditorKeyword", TEXT_PREFS_STYLE_KEYS},
    {4, "EditorNumber", TEXT_PREFS_STYLE_KEYS},
    {6, "EditorString", TEXT_PREFS_STYLE_KEYS},
    {1, "EditorComment", TEXT_PREFS_STYLE_KEYS},
    {9, "EditorPreprocessor", TEXT_PREFS_STYLE_KEYS},
    {11, "EditorIdentifier", TEXT_PREFS_STYLE_KEYS},
    {16, "EditorLib", TEXT_PREFS_STYLE_KEYS},
    {20, "EditorLineNumber", TEXT_PREFS_STYLE_KEYS},
    {22, "EditorSelection", TEXT_PREFS_STYLE_KEYS},
    {23, "EditorWhitespace", TEXT_PREFS_STYLE_KEYS},
    {-1, nullptr, nullptr},
};

void Settings_setDefaults(CalcSettings* settings)
{
    if (settings == nullptr) {
        return;
    }
    // alwaysOnTop is never read from the file, so each start begins with 0.
    settings->viewNumpad = 1;
    settings->alwaysOnTop = 0;
    kov_copyA(settings->windowSize, sizeof settings->windowSize, "480x340");
}

int CalcSettings_readCommon(const Config* config, CalcSettings* settings, kov_Parser* parser)
{
    if (config == nullptr || settings == nullptr || parser == nullptr) {
        return 0;
    }
    char value[256];
    if (Config_getValue(config, "Common", "ViewNumpad", value, sizeof value)) {
        // Any value other than exactly "No" ("no", "Off", "") shows the keypad.
        settings->viewNumpad = std::strcmp(value, "No") == 0 ? 0 : 1;
    }
    if (Config_getValue(config, "Common", "WindowSize", value, sizeof value)) {
        int width = 0, height = 0;
        char rest = 0;
        // The trailing %c makes sscanf return 3 for text after the height, so "480x340px" is
        // refused while "480x340" (2) is taken; "300x400" fails the minimum width of 362.
        if (std::sscanf(value, "%dx%d%c", &width, &height, &rest) == 2 && width >= CALC_MIN_WIDTH &&
            width <= CALC_MAX_SIZE && height >= CALC_MIN_HEIGHT && height <= CALC_MAX_SIZE) {
            // Rewritten from the parsed numbers, so "0480x0340" is stored as "480x340".
            std::snprintf(settings->windowSize, sizeof settings->windowSize, "%dx%d", width,
                          height);
        }
    }
    // The history is rebuilt from nothing. Missing or empty keys are skipped, so entries close up:
    // only Expression01 and Expression03 present give history[0] and history[1], count 2, current
    // 1. With none present, count and current stay 0.
    parser->count = 0;
    parser->current = 0;
    for (int n = 1; n <= KOV_PARSER_HISTORY; ++n) {
        char key[16];
        historyKey(n, key, sizeof key);
        // Read whole to see its length: an entry longer than a line is left
        // out, not cut into a line nobody wrote.
        char entry[2 * KOV_PARSER_LINE];
        // The buffer is twice a parser line, so a value longer than KOV_PARSER_MAXLINE arrives
        // long enough to be measured and left out.
        if (Config_getValue(config, "History", key, entry, sizeof entry) && entry[0] != '\0' &&
            std::strlen(entry) <= static_cast<size_t>(KOV_PARSER_MAXLINE)) {
            kov_copyA(parser->history[parser->count], KOV_PARSER_LINE, entry);
            parser->current = parser->count;
            ++parser->count;
        }
    }
    return 1;
}

int CalcSettings_writeCommon(Config* config, const CalcSettings* settings, const kov_Parser* parser)
{
    if (config == nullptr || settings == nullptr) {
        return 0;
    }
    // The configuration is emptied first, so sections from an earlier load cannot remain. Each
    // section is added with the record count the schema gives it.
    Config_removeAll(config);
    for (int i = 0; SettingsSchema[i].name != nullptr; ++i) {
        if (!Config_addSection(config, SettingsSchema[i].name,
                               Config_sectionRecordCount(SettingsSchema, config, i))) {
            return 0;
        }
    }
    // "Yes" or "No" is written, which reading maps back to 1 or 0.
    Config_setValue(config, "Common", "ViewNumpad", settings->viewNumpad ? "Yes" : "No", 0, 1);
    Config_setValue(config, "Common", "WindowSize", settings->windowSize, 0, 1);
    if (parser != nullptr) {
        // At most 32 keys are written, matching the 32 keys reading looks for.
        for (int i = 0; i < parser->count && i < KOV_PARSER_HISTORY; ++i) {
            char key[16];
            historyKey(i + 1, key, sizeof key);
            Config_setValue(config, "History", key, parser->history[i], 0, 1);
        }
    }
    return 1;
}

int Settings_readConfig(Config* config, const char* fileName, CalcSettings* settings,
                        EditorPrefs* prefs, kov_Parser* parser, std::string* reason)
{
    if (config == nullptr || fileName == nullptr || settings == nullptr || prefs == nullptr ||
        parser == nullptr) {
        return 0;
    }
    // The defaults come first, so every failure below leaves them in place.
    Settings_setDefaults(settings);
    // Read as every calculator file is, within limits: a FIFO in its place
    // would hold the window back, a huge file would fill the memory.
    const CalcFileRead read = CalcFile_read(fileName, CALC_SETTINGS_LIMITS);
    // No settings file yet is the first start, nothing to say.
    const bool missing = read.stop == CalcFileStop::UNREADABLE && kov_fileExistsA(fileName) != 1 &&
                         CalcFile_refusal(fileName).empty();
    // The reason is empty when the file was read whole or is simply absent (the first start). It
    // is set when the file exists but a limit, a refusal or a read error stopped it.
    if (reason != nullptr) {
        *reason = read.whole() || missing ? "" : read.reason;
    }
    if (!read.whole()) {
        return 0;
    }
    std::string text;
    // The reader has dropped the line ends and blank lines; each line gets an LF back so the
    // loader sees the same lines in order.
    for (const std::string& line : read.lines) {
        text += line;
        text += '\n';
    }
    if (!Config_loadText(SettingsSchema, config, text.data(), text.size())) {
        return 0;
    }
    const int sections = Config_sectionCount(config);
    // A file that loads no section, or more than 16, is not taken; the settings stay at their
    // defaults.
    if (sections < 1 || sections > 16) {
        return 0;
    }
    // The result of CalcSettings_readCommon is not checked: the function's result is the result of
    // reading the preferences.
    CalcSettings_readCommon(config, settings, parser);
    return TextPrefs_read(config, prefs);
}

int Settings_writeConfig(Config* config, const char* fileName, const char* alternativeFileName,
                         const CalcSettings* settings, const EditorPrefs* prefs,
                         const kov_Parser* parser)
{
    if (config == nullptr || fileName == nullptr || settings == nullptr) {
        return 0;
    }
    // Only a regular file (or none yet) is written: writing into a FIFO
    // would wait for a reader at close.
    const auto usable = [](const char* name) {
        // A name the refusal check rejects (a FIFO, a folder) becomes null, so only regular or
        // absent files are passed on.
        return name != nullptr && CalcFile_refusal(name).empty() ? name : nullptr;
    };
    fileName = usable(fileName);
    alternativeFileName = usable(alternativeFileName);
    // Nothing is written when both names are refused.
    if (fileName == nullptr && alternativeFileName == nullptr) {
        return 0;
    }
    if (!CalcSettings_writeCommon(config, settings, parser)) {
        return 0;
    }
    // Without prefs, the style sections are added but nothing is written into them.
    if (prefs != nullptr) {
        TextPrefs_write(config, prefs);
    }
    // The already filtered names are passed on, so a refused primary reaches Config_save as null.
    return Config_save(config, fileName, alternativeFileName);
}

int Settings_publishColors(const EditorPrefs* prefs)
{
    if (prefs == nullptr) {
        return 0;
    }
    // Slots 0, 20 and 22 of the preferences give the text, line-number and selection colours used
    // below.
    const EditorStyle* st = prefs->styles;
    // The separator stands out from the line-number background: lighter on
    // a dark text background, darker on a light one.
    const int separatorShift = (st[0].back & 0xFF) < 193 ? 48 : -48;
    const struct {
        const char* name;
        long colour;
    } colours[] = {
        {KOV_ColorSelection, st[22].back},
        {KOV_ColorSelectionMotion, normalizeColor(st[22].back, 10, 10, 10)},
        {KOV_ColorDefault, st[0].fore},
        {KOV_ColorBack, st[0].back},
        {KOV_ColorSeparator,
         normalizeColor(st[20].back, separatorShift, separatorShift, separatorShift)},
    };
    // Each colour is formatted by TextPrefs_rgb and published as a global under its name, so the
    // five are always set together.
    for (const auto& c : colours) {
        char rgb[32];
        TextPrefs_rgb(c.colour, rgb, sizeof rgb);
        IupSetStrGlobal(c.name, rgb);
    }
    return 1;
}
