// OK in a parameter dialog stores what its fields show and nothing else:
// on a device that holds every kind of record no dialog shows in full (Lua
// models, a trap model with its count, traps, variables, expressions,
// side files of the sources and of a layer), every dialog of the main
// window's registry is opened, its inner lists walked and OK pressed with
// nothing changed; the saved file is then the same, line for line, as the
// one saved before any dialog opened, and the engine reads the same device.
#include <filesystem>
#include <string>
#include <vector>

#include "DialogWalk.h"
#include "EngineReading.h"
#include "MainWindowFixture.h"
#include "layer.h"

namespace {

// The record kinds of the device, each with the lines that carry it.
struct RecordKind {
    const char* kind;
    std::vector<std::string> lines;
};

std::vector<RecordKind> recordKinds()
{
    std::vector<RecordKind> kinds = {
        {"trap model and its count",
         {"    Trap.Model=\"lua/trap_surface_gaussian.lua\"\n", "    Trap.Count=2\n"}},
        {"traps", {"    Trap1.N=1e+14\n", "    Trap2.E=0.3\n"}},
        {"variables", {"$w=0.4\n", "$d=1e16\n", "$who=\"cell #1\"\n"}},
        {"variable references and expressions",
         {"    Thickness=$w\n", "    Dopant.N=$d * 2\n", "    Name=$who\n"}},
        {"contact models", {"    Anode.Index.Model=\"lua/contact.lua\"\n"}},
        {"side files",
         {"    Index.File=\"si.nk\"\n", "    Voltage.Source=\"bias.voltage\"\n",
          "    Light.Source=\"sun.light\"\n"}},
    };
    // Every Lua model a layer holds, from the layer's own list of them.
    RecordKind models{"Lua models", {}};
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        if (std::string(*key) != "Trap.Model") {
            models.lines.push_back("    " + std::string(*key) + "=\"lua/model.lua\"\n");
        }
    }
    kinds.push_back(models);
    return kinds;
}

std::string layerModels()
{
    std::string lines;
    for (const RecordKind& kind : recordKinds()) {
        if (std::string(kind.kind) == "Lua models") {
            for (const std::string& line : kind.lines) {
                lines += line;
            }
        }
    }
    return lines;
}

std::string deviceText()
{
    return "# Kovra <SL>\n"
           "$w=0.4\n"
           "$d=1e16\n"
           "$who=\"cell #1\"\n"
           "\n"
           "[Device]\n"
           "    Name=$who\n"
           "[Layer1]\n"
           "    Material=\"Si\"\n"
           "    Thickness=1\n"
           "    Dopant.Type=\"A\"\n"
           "    Dopant.N=$d * 2\n" +
           layerModels() +
           "    Trap.Model=\"lua/trap_surface_gaussian.lua\"\n"
           "    Trap.Count=2\n"
           "    Trap1.Type=\"D\"\n"
           "    Trap1.N=1e14\n"
           "    Trap1.E=0.2\n"
           "    Trap2.Type=\"Acceptor\"\n"
           "    Trap2.N=2e14\n"
           "    Trap2.E=0.3\n"
           "    Index.File=\"si.nk\"\n"
           "    Mesh.Points=60\n"
           "[Layer2]\n"
           "    Material=\"Si\"\n"
           "    Thickness=$w\n"
           "    Dopant.Type=\"D\"\n"
           "    Dopant.N=1e17\n" +
           layerModels() +
           "    Mesh.Points=40\n"
           "[Anode]\n"
           "    Anode.Index.Model=\"lua/contact.lua\"\n"
           "[Cathode]\n"
           "[Voltage]\n"
           "    Voltage.Source=\"bias.voltage\"\n"
           "[Light]\n"
           "    Light.Source=\"sun.light\"\n"
           "[Numeric]\n"
           "[Command]\n";
}

size_t occurrences(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

class DialogOkKeeps : public MainWindowTest {
protected:
    std::string file;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        file = folder.file("kinds.kovra");
        writeText(file, deviceText());
        std::filesystem::create_directories(folder.file("lua"));
        writeText(folder.file("lua/model.lua"), "-- a model\n");
        writeText(folder.file("lua/contact.lua"), "-- a contact's model\n");
        writeText(folder.file("lua/trap_surface_gaussian.lua"), "-- a trap model\n");
        writeText(folder.file("si.nk"), "0.3\t5\t3\n1.2\t3.5\t0\n");
        writeText(folder.file("bias.voltage"), "0\n0.1\n");
        writeText(folder.file("sun.light"), "0.3 1e15\n1.2 1e15\n");
    }
    static void writeText(const std::string& path, const std::string& text)
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        ASSERT_NE(out, nullptr) << path;
        std::fputs(text.c_str(), out);
        std::fclose(out);
    }
    std::string save()
    {
        Document_setModified(doc(), 1);
        key(K_cS);
        EXPECT_FALSE(Document_isModified(doc())) << "saved";
        return readAll(file);
    }
};

TEST_F(DialogOkKeeps, OkWithNothingChangedKeepsEveryRecordKindInEveryDialog)
{
    start({file});
    ASSERT_NE(device(), nullptr);
    ASSERT_EQ(device()->layerCount, 2);
    const std::string before = save();
    const std::vector<std::string> dialogs = WindowMain_dialogNames();
    ASSERT_GE(dialogs.size(), 10U);
    // The fixture holds every kind, as the editor saves it.
    for (const RecordKind& kind : recordKinds()) {
        for (const std::string& line : kind.lines) {
            EXPECT_NE(before.find(line), std::string::npos) << kind.kind << ": " << line << before;
        }
    }
    const EngineReading engineBefore = engineReading(file);
    for (const std::string& dialog : dialogs) {
        SCOPED_TRACE(dialog);
        for (int layer = 1; layer <= 2; ++layer) {
            // Each dialog starts from the device as it was first saved.
            stop();
            writeText(file, before);
            start({file});
            // Dialogs of one layer work on the main window's selected one.
            WindowMain_selectLayer(layer);
            lookAndOk(dialog);
            const std::string after = save();
            for (const RecordKind& kind : recordKinds()) {
                for (const std::string& line : kind.lines) {
                    EXPECT_EQ(occurrences(after, line), occurrences(before, line))
                        << "layer " << layer << " lost " << kind.kind << ": " << line;
                }
            }
            EXPECT_EQ(after, before) << "layer " << layer;
            const EngineReading engineAfter = engineReading(file);
            EXPECT_EQ(engineAfter.loaded, engineBefore.loaded) << engineAfter.refusal;
            EXPECT_EQ(engineAfter.text, engineBefore.text) << "layer " << layer;
        }
    }
}

}  // namespace
