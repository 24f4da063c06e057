// A text value (a name, a label, a file or model name) stays whole from
// the field or the file it came from to the file the editor saves, and the
// engine reads the same text: '#' and ';' inside it are no comment marks,
// '\' and blanks are kept. Every text key of the editor's key tables that
// holds a name rather than a word is tried with every value of a table,
// through open and save; the device name also through typing into its
// field. A double quote cannot be written inside a text: it is refused
// where it is typed, with a message.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DialogWalk.h"
#include "EngineReading.h"
#include "MainWindowFixture.h"
#include "Output.h"
#include "ParamControls.h"
#include "device.h"
#include "layer.h"
#include "sections.h"
#include "words.h"

namespace {

const char* const VALUES[] = {
    "Cell #3",
    "sun#1",
    "sun;2",
    "odd, spellings; here",
    "Cell #3; best",
    "back\\slash",
    "two  blanks inside",
};

// Values with blanks around them: a name keeps them, as the engine reads
// them between quotes.
const char* const PADDED_VALUES[] = {"  blanks around  ", " #lead", "trail; "};

// A text key and the section it is written in.
struct TextKey {
    std::string section;  // "Device", "Layer1", "Anode", ...
    std::string key;      // as the record holds it
};

// The suffix a value of the key needs to count as set: a model is a Lua
// script, an index table an ".nk" file, a source a data file.
std::string suffixFor(const std::string& key)
{
    if (key.find(".Model") != std::string::npos) {
        return ".lua";
    }
    if (key.find(".File") != std::string::npos) {
        return ".nk";
    }
    if (key.find(".Source") != std::string::npos) {
        return ".txt";
    }
    return "";
}

// The suffixes a value of the key is tried with: a source file the window
// keeps for its File choice (".txt") and any other name (".csv").
std::vector<std::string> suffixesFor(const std::string& key)
{
    if (key.find(".Source") != std::string::npos) {
        return {".txt", ".csv"};
    }
    return {suffixFor(key)};
}

// A key that holds a name: no words, or words beside which any other value
// names a file. A material is one of the known materials, no name of the
// user's.
bool holdsName(const std::string& key)
{
    if (key.size() >= 8 && key.compare(key.size() - 8, 8, "Material") == 0) {
        return false;
    }
    return Word_keyWords(key.c_str()) == nullptr ||
           Word_namesFileOf(key.c_str(), ("x" + suffixFor(key)).c_str());
}

struct SectionTable {
    const char* section;
    const KeyEntry* table;
    ParamRecord* const* (*records)(Device*);
};

const SectionTable SECTIONS[] = {
    {"Device", DeviceKeys, [](Device* d) -> ParamRecord* const* { return d->records; }},
    {"Layer1", LayerKeys, [](Device* d) -> ParamRecord* const* { return d->layers[0]->records; }},
    {"Anode", AnodeKeys, [](Device* d) -> ParamRecord* const* { return d->anode->records; }},
    {"Cathode", CathodeKeys, [](Device* d) -> ParamRecord* const* { return d->cathode->records; }},
    {"Voltage", VoltageKeys, [](Device* d) -> ParamRecord* const* { return d->voltage->records; }},
    {"Light", LightKeys, [](Device* d) -> ParamRecord* const* { return d->light->records; }},
    {"Numeric", NumericKeys, [](Device* d) -> ParamRecord* const* { return d->numeric->records; }},
    {"Command", CommandKeys, [](Device* d) -> ParamRecord* const* { return d->command->records; }},
};

// Every text key of the editor's key tables that holds a name.
std::vector<TextKey> textKeys(Device* device)
{
    std::vector<TextKey> keys;
    for (const SectionTable& s : SECTIONS) {
        ParamRecord* const* records = s.records(device);
        for (const KeyEntry* entry = s.table; entry->key != nullptr; ++entry) {
            const ParamRecord* record = records[entry->number];
            // An alias is another spelling of a key, saved as that key.
            if (record != nullptr && record->type == PARAM_TEXT && record->alias == nullptr &&
                holdsName(entry->key)) {
                keys.push_back({s.section, entry->key});
            }
        }
    }
    return keys;
}

// The record of a text key in a device.
ParamRecord* recordOf(Device* device, const TextKey& key)
{
    for (const SectionTable& s : SECTIONS) {
        if (key.section != s.section) {
            continue;
        }
        for (const KeyEntry* entry = s.table; entry->key != nullptr; ++entry) {
            if (key.key == entry->key) {
                return s.records(device)[entry->number];
            }
        }
    }
    return nullptr;
}

// A device whose one line of the key carries the value.
std::string deviceWith(const TextKey& key, const std::string& value)
{
    std::string text = "# Kovra <SL>\n";
    for (const char* section :
         {"Device", "Layer1", "Anode", "Cathode", "Voltage", "Light", "Numeric", "Command"}) {
        text += std::string("[") + section + "]\n";
        if (std::string(section) == "Layer1") {
            text +=
                "    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"A\"\n    Dopant.N=1e16\n";
        }
        if (key.section == section) {
            text += "    " + key.key + "=\"" + value + "\"\n";
            if (key.key == "Trap.Model") {
                text += "    Trap.Count=1\n";  // a trap model makes this many traps
            }
        }
    }
    return text;
}

// The lines of one section of a device text.
std::string sectionText(const std::string& text, const std::string& section)
{
    const size_t start = text.find("[" + section + "]\n");
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = text.find("\n[", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class TextValues : public MainWindowTest {
protected:
    void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string saveAndRead(const std::string& path)
    {
        Document_setModified(doc(), 1);
        key(K_cS);
        EXPECT_FALSE(Document_isModified(doc())) << "saved";
        return readAll(path);
    }
    // The value as the editor holds it after opening the saved file again.
    std::string reopened(const std::string& path, const TextKey& key)
    {
        stop();
        start({path});
        if (device() == nullptr) {
            return "(not opened)";
        }
        char text[PARAM_VALUE_SIZE] = "";
        Param_valueText(recordOf(device(), key), text, sizeof text);
        return text;
    }
};

TEST_F(TextValues, EveryTextKeyKeepsItsValueWholeThroughOpenAndSave)
{
    start();
    ASSERT_NE(device(), nullptr);
    const std::vector<TextKey> keys = textKeys(device());
    // Names, labels, contact names, models, index files, sources and the
    // output folder at the least.
    ASSERT_GE(keys.size(), 8U);
    const std::string path = folder.file("text.kovra");
    for (const TextKey& key : keys) {
        for (const std::string& suffix : suffixesFor(key.key)) {
            std::vector<std::string> bases(std::begin(VALUES), std::end(VALUES));
            bases.insert(bases.end(), std::begin(PADDED_VALUES), std::end(PADDED_VALUES));
            for (const std::string& base : bases) {
                const std::string value = base + suffix;
                SCOPED_TRACE(key.section + " " + key.key + " = '" + value + "'");
                stop();
                write(path, deviceWith(key, value));
                // What the engine makes of the file as the user wrote it.
                const std::string original = folder.file("original.kovra");
                write(original, deviceWith(key, value));
                const EngineReading given = engineReading(original);
                start({path});
                ASSERT_NE(device(), nullptr);
                const std::string saved = saveAndRead(path);
                const EngineReading engine = engineReading(path);
                // The engine reads the saved device as it read the original.
                EXPECT_EQ(engine.loaded, given.loaded) << engine.refusal << given.refusal;
                EXPECT_EQ(engine.text, given.text) << saved;
                const std::string line = "=\"" + value + "\"\n";
                EXPECT_NE(saved.find(key.key + line), std::string::npos) << saved;
                EXPECT_EQ(reopened(path, key), value);
                if (engine.loaded) {
                    // Where the engine writes the key back, it holds the whole
                    // value (a folder made absolute ends in it).
                    const std::string lines = sectionText(engine.text, key.section);
                    // The output folder is a path: the engine takes '\' in it
                    // as the folder separator it is on Windows.
                    std::string read = value;
                    if (key.key == "Command.OutDir") {
                        std::replace(read.begin(), read.end(), '\\', '/');
                    }
                    if (lines.find("    " + key.key + "=") != std::string::npos) {
                        EXPECT_NE(lines.find(read + "\"\n"), std::string::npos) << lines;
                    }
                } else {
                    // A file the value names need not exist; the text is read whole
                    // all the same, so the refusal quotes it.
                    EXPECT_NE(engine.refusal.find(value), std::string::npos) << engine.refusal;
                }
            }
        }
    }
}

// The editable text fields of an open dialog that hold a name (not a
// word), each with its record.
void textFields(Ihandle* ih, std::vector<std::pair<Ihandle*, ParamRecord*>>* fields)
{
    if (ih == nullptr) {
        return;
    }
    const char* kind = IupGetClassName(ih);
    if (kind != nullptr && std::strcmp(kind, "text") == 0 && IupGetInt(ih, "ACTIVE") != 0 &&
        !IupGetInt(ih, "READONLY")) {
        ParamRecord* record = ParamControl_record(ih);
        if (record != nullptr && record->type == PARAM_TEXT && holdsName(record->key)) {
            fields->emplace_back(ih, record);
        }
    }
    for (int i = 0; i < IupGetChildCount(ih); ++i) {
        textFields(IupGetChild(ih, i), fields);
    }
}

// Typed into every text field of every dialog and taken with OK, each
// value is held whole and saved whole.
TEST_F(TextValues, EveryDialogsTextFieldTakesTheValueWhole)
{
    const std::string path = example("silicon-pn.kovra", "dialogs.kovra");
    start({path});
    int typed = 0;
    std::map<std::string, std::string> last;  // the value each key was given last
    for (const std::string& dialog : WindowMain_dialogNames()) {
        for (const char* base : {"Cell #3; best", "odd, spellings; here"}) {
            SCOPED_TRACE(dialog + " " + base);
            WindowMain_openDialog(dialog.c_str());
            IupFlush();
            std::vector<std::pair<Ihandle*, ParamRecord*>> fields;
            textFields(IupGetHandle(dialog.c_str()), &fields);
            std::vector<std::pair<ParamRecord*, std::string>> expected;
            for (const auto& [field, record] : fields) {
                const std::string value = base + suffixFor(record->key);
                IupSetStrAttribute(field, "VALUE", value.c_str());
                expected.emplace_back(record, value);
            }
            if (Ihandle* ok = IupGetHandle((dialog + "_OK").c_str())) {
                pressButton(ok);
            }
            for (const auto& [record, value] : expected) {
                char text[PARAM_VALUE_SIZE] = "";
                Param_valueText(record, text, sizeof text);
                EXPECT_EQ(std::string(text), value) << record->key;
                last[record->key] = value;
                ++typed;
            }
            if (IupGetHandle(dialog.c_str()) != nullptr) {
                ADD_FAILURE() << "OK left the dialog open";
                IupTestKey(IupGetHandle(dialog.c_str()), K_ESC);
                IupFlush();
            }
        }
    }
    EXPECT_GT(typed, 0) << "some dialog shows a text field";
    const std::string saved = saveAndRead(path);
    for (const auto& [key, value] : last) {
        EXPECT_NE(saved.find("=\"" + value + "\"\n"), std::string::npos)
            << key << " is saved whole\n"
            << saved;
    }
}

// A double quote typed into any text field of any dialog is refused where
// it was typed: Enter in the field, or OK, says why in the dialog's message
// line and as a console line, and the record keeps its value.
TEST_F(TextValues, EveryDialogsTextFieldRefusesAQuoteAloud)
{
    const std::string path = example("silicon-pn.kovra", "quotes.kovra");
    start({path});
    int tried = 0;
    for (const std::string& dialog : WindowMain_dialogNames()) {
        for (const char* finish : {"Enter", "OK"}) {
            WindowMain_openDialog(dialog.c_str());
            IupFlush();
            std::vector<std::pair<Ihandle*, ParamRecord*>> fields;
            textFields(IupGetHandle(dialog.c_str()), &fields);
            for (const auto& [field, record] : fields) {
                SCOPED_TRACE(dialog + " " + record->key + " " + finish);
                char before[PARAM_VALUE_SIZE] = "";
                Param_valueText(record, before, sizeof before);
                Output_clear();
                IupSetFocus(field);
                IupSetStrAttribute(field, "VALUE", "Cell \"x\" #3");
                if (std::strcmp(finish, "Enter") == 0) {
                    IupTestKey(field, K_CR);
                } else if (Ihandle* ok = IupGetHandle((dialog + "_OK").c_str())) {
                    pressButton(ok);
                }
                IupFlush();
                const std::string refusal =
                    std::string(record->key) + " cannot hold a double quote";
                Ihandle* message = IupGetHandle((dialog + "_Message").c_str());
                const char* shown =
                    message != nullptr ? IupGetAttribute(message, "TITLE") : nullptr;
                EXPECT_NE(std::string(shown != nullptr ? shown : "").find(refusal),
                          std::string::npos)
                    << (shown != nullptr ? shown : "(no message line)");
                EXPECT_NE(attr(KOV_Output, "VALUE").find("[ERROR]   " + refusal), std::string::npos)
                    << attr(KOV_Output, "VALUE");
                char after[PARAM_VALUE_SIZE] = "";
                Param_valueText(record, after, sizeof after);
                EXPECT_STREQ(after, before);
                ++tried;
                if (IupGetHandle(dialog.c_str()) == nullptr) {
                    ADD_FAILURE() << "the dialog closed on a refused value";
                    break;
                }
            }
            if (Ihandle* open = IupGetHandle(dialog.c_str())) {
                IupTestKey(open, K_ESC);
                IupFlush();
            }
        }
    }
    EXPECT_GT(tried, 0) << "some dialog shows a text field";
}

// Typed into the device name field, each value is saved whole and read so
// by the engine; one with a double quote is refused there and says why.
TEST_F(TextValues, ATypedDeviceNameIsSavedWholeAndAQuoteIsRefused)
{
    const std::string path = example("silicon-pn.kovra", "typed.kovra");
    start({path});
    std::vector<std::string> values(std::begin(VALUES), std::end(VALUES));
    values.insert(values.end(), std::begin(PADDED_VALUES), std::end(PADDED_VALUES));
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        type(KOV_DeviceName, value.c_str());
        const std::string saved = saveAndRead(path);
        EXPECT_NE(saved.find("    Name=\"" + value + "\"\n"), std::string::npos) << saved;
        const EngineReading engine = engineReading(path);
        ASSERT_TRUE(engine.loaded) << engine.refusal;
        EXPECT_NE(engine.text.find("    Name=\"" + value + "\"\n"), std::string::npos)
            << engine.text;
    }
    const std::string name = attr(KOV_DeviceName, "VALUE");
    Output_clear();
    IupSetStrAttribute(h(KOV_DeviceName), "VALUE", "Cell \"3\"");
    EXPECT_EQ(WindowMain_applyFields(0, 1), 0) << "refused";
    EXPECT_NE(attr(KOV_Output, "VALUE").find("Name cannot hold a double quote"), std::string::npos)
        << attr(KOV_Output, "VALUE");
    char text[PARAM_VALUE_SIZE] = "";
    Param_valueText(recordOf(device(), {"Device", "Name"}), text, sizeof text);
    EXPECT_EQ(std::string(text), name) << "the name stays";
    IupSetStrAttribute(h(KOV_DeviceName), "VALUE", name.c_str());
}

}  // namespace
