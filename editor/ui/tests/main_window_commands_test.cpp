// Every menu item and action-bar button in the states the window can be
// in (a run alive, a parameter dialog open, a read-only file, a device
// with no file behind it, a New that ran out of memory):
// each one works, is greyed out, or says in the status line why it does
// nothing. Questions and file choosers are answered "cancel", so a command
// that asks has done something the user sees.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "Output.h"
#include "kovragui.h"
#include "kovraHandles.h"
#include "settings.h"
#include "kovbase.h"
#include "waitUntil.h"

namespace {

const char* const MENU_ITEMS[] = {
    KOV_FileNew, KOV_FileOpen, KOV_FileSave, KOV_FileSaveAs, KOV_FileReload, KOV_FileDefault,
    KOV_FileDefaultReset, KOV_FileReopen, KOV_FileExit, KOV_FileRecent00,
    // Device
    KOV_DeviceLayerInsert, KOV_DeviceLayerMoveUp, KOV_DeviceLayerMoveDown, KOV_DeviceLayerDelete,
    KOV_DeviceLayerParam, KOV_DeviceLayerMaterial, KOV_DeviceLayerLattice, KOV_DeviceLayerVariable,
    KOV_DeviceLayerDoping, KOV_DeviceLayerTrap, KOV_DeviceLayerUrbach, KOV_DeviceLayerMobility,
    KOV_DeviceLayerIndex, KOV_DeviceTemperature, KOV_DeviceContact,
    // Excitation, Run
    KOV_ExcitationLight, KOV_ExcitationVoltage, KOV_RunRun, KOV_RunStop, KOV_RunPlot, KOV_RunClear,
    // Options
    KOV_OptionsOutDir, KOV_OptionsSaveFull, KOV_OptionsDirDate, KOV_OptionsPlot,
    KOV_OptionsColorizeN, KOV_OptionsColorizeEg, KOV_OptionsColorizeMesh, KOV_OptionsColorizeNone,
    KOV_OptionsNumeric,
    // Help and tools
    KOV_HelpContents, KOV_KovraTool_KovraEdit, KOV_KovraTool_KovraCalc, KOV_KovraTool_KovraPlot,
    KOV_KovraTool_KovraDatabase, KOV_HelpUpdate, KOV_HelpAbout};

const char* const BUTTONS[] = {
    KOV_Actionbar_Btn_New,      KOV_Actionbar_Btn_Open,     KOV_Actionbar_Btn_Save,
    KOV_Actionbar_Btn_Insert,   KOV_Actionbar_Btn_Delete,   KOV_Actionbar_Btn_Doping,
    KOV_Actionbar_Btn_Trap,     KOV_Actionbar_Btn_Mobility, KOV_Actionbar_Btn_Index,
    KOV_Actionbar_Btn_Contact,  KOV_Actionbar_Btn_Voltage,  KOV_Actionbar_Btn_Light,
    KOV_Actionbar_Btn_Variable, KOV_Actionbar_Btn_Run,      KOV_Actionbar_Btn_Stop,
    KOV_Actionbar_Btn_Plot};

const DialogDescription* const DIALOGS[] = {
    &LatticeDialog, &TemperatureDialog, &VoltageDialog, &VariableDialog, &DopingDialog,
    &ContactDialog, &TrapDialog,        &IndexDialog,   &LightDialog,    &ParamDialog,
    &UrbachDialog,  &MobilityDialog,    &NumericDialog, &MaterialDialog};

int asked = 0;

class CommandsTest : public MainWindowTest {
protected:
    // What a user sees of the window; a command that changes none of it and
    // asks nothing has done nothing visible.
    struct Seen {
        std::string status, title, info, value, launched, dialogs;
        Document* document = nullptr;
        int modified = 0, layers = 0, selected = 0, colorize = 0, asked = 0, launches = 0;
        long console = 0;
        bool bars = true, window = true;
        bool operator==(const Seen&) const = default;
    };
    Seen seen(const char* command)
    {
        Seen s;
        s.status = status();
        s.title = title();
        s.info = info();
        s.value = attr(command, "VALUE");
        const char* launched = IupScriptLastLaunched();
        s.launched = launched ? launched : "";
        s.launches = IupScriptLaunchedCount();
        for (const DialogDescription* d : DIALOGS) {
            s.dialogs += Dialog_isOpen(d) ? d->handle : "";
        }
        s.dialogs += IupGetHandle(KOV_WindowAbout) ? KOV_WindowAbout : "";
        s.document = doc();
        s.modified = doc() ? Document_isModified(doc()) : -1;
        s.layers = device() ? device()->layerCount : -1;
        s.selected = WindowMain_selectedLayerNumber();
        s.colorize = App_getSettings() ? App_getSettings()->DeviceColorize : -1;
        s.asked = asked;
        s.console = Output_getLength();
        s.bars = IupGetHandle(KOV_Statusbar) != nullptr && IupGetHandle(KOV_Actionbar) != nullptr;
        s.window = IupGetHandle(KOV_WindowMain) != nullptr;
        return s;
    }
    // The menus' opening callbacks grey their items as a user would see them.
    void openMenus()
    {
        WindowMain_onFileMenuOpen(nullptr);
        WindowMain_onRecentMenuOpen(nullptr);
        WindowMain_onLayerMenuOpen(nullptr);
        WindowMain_onRunMenuOpen(nullptr);
        WindowMain_onOptionsMenuOpen(nullptr);
        WindowMain_onColorizeMenuOpen(nullptr);
        WindowMain_onViewMenuOpen(nullptr);
    }
    // Fires every command in the current state; prepare() puts the state
    // back after each (a dialog the command opened closed again, ...).
    // Exit comes last: with nothing to ask, it closes the window.
    void everyCommand(const std::string& state, const std::function<void()>& prepare)
    {
        asked = 0;
        IupScriptOnUnexpected([](const char*) { ++asked; });
        std::vector<const char*> commands(std::begin(MENU_ITEMS), std::end(MENU_ITEMS));
        commands.insert(commands.end(), std::begin(BUTTONS), std::end(BUTTONS));
        std::stable_partition(commands.begin(), commands.end(), [](const char* command) {
            return std::string(command) != KOV_FileExit;
        });
        for (const char* command : commands) {
            prepare();
            Output_printColored("[INFO]    a line for Clear Output\n");
            openMenus();
            if (attr(command, "ACTIVE") == "NO") {
                continue;  // greyed out
            }
            // A dialog's command while that dialog is open brings it forward.
            const char* dialog = IupGetAttribute(h(command), KOV_Dialog);
            if (dialog != nullptr && IupGetHandle(dialog) != nullptr) {
                continue;
            }
            // The colour mode shown checked is the one in force.
            if (std::string(command).rfind("KOV_OptionsColorize", 0) == 0 &&
                attr(command, "VALUE") == "ON") {
                continue;
            }
            kovraShowInfo("", 0, 9);
            const std::vector<std::string> before = openDialogs();
            const Seen was = seen(command);
            fire(command);
            const Seen now = seen(command);
            EXPECT_FALSE(was == now)
                << state << ": " << command << " is active, does nothing and says nothing";
            closeDialogsOpenedSince(before);
        }
        IupScriptOnUnexpected(
            [](const char* what) { ADD_FAILURE() << "unexpected question: " << what; });
    }
    std::vector<std::string> openDialogs()
    {
        std::vector<std::string> names;
        for (const DialogDescription* d : DIALOGS) {
            if (Dialog_isOpen(d)) {
                names.push_back(d->handle);
            }
        }
        return names;
    }
    void closeDialogsOpenedSince(const std::vector<std::string>& before)
    {
        for (const DialogDescription* d : DIALOGS) {
            if (Dialog_isOpen(d) &&
                std::find(before.begin(), before.end(), d->handle) == before.end()) {
                Dialog_close(d);
            }
        }
        if (IupGetHandle(KOV_WindowAbout) != nullptr) {
            WindowAbout_close(nullptr);
        }
        // The bars come back when a View command took them away.
        if (IupGetHandle(KOV_Statusbar) == nullptr) {
            WindowMain_onViewStatusbar(nullptr);
        }
        if (IupGetHandle(KOV_Actionbar) == nullptr) {
            WindowMain_onViewActionbar(nullptr);
        }
    }
    // A programs' folder with no tools and no driver but a stand-in that
    // waits (for the running state).
    void scratchPrograms()
    {
        const std::string bin = folder.file("bin/");
        std::filesystem::create_directories(bin);
        // It runs until the runner ends it, however long the test takes.
        const std::string driver = folder.write("bin/kovracomp", "#!/bin/sh\nexec sleep 600\n");
        chmod(driver.c_str(), 0755);
        IupSetStrGlobal(KOV_BinDir, bin.c_str());
    }
    // Modified, so that every command that would drop the device asks first;
    // a run that Run started is ended.
    void keepModified()
    {
        if (WindowMain_isRunLive(doc())) {
            WindowMain_runner()->end(doc(), 1);
        }
        if (doc() != nullptr) {
            Document_setModified(doc(), 1);
        }
    }
};

TEST_F(CommandsTest, WithAParameterDialogOpen)
{
    start({example("silicon-pn.kovra")});
    scratchPrograms();
    everyCommand("a dialog open", [&] {
        keepModified();
        if (!Dialog_isOpen(&ParamDialog)) {
            WindowParam_show();
        }
    });
}

TEST_F(CommandsTest, WhileARunIsAlive)
{
    start({example("silicon-pn.kovra")});
    scratchPrograms();
    everyCommand("running", [&] {
        if (!WindowMain_isRunLive(doc())) {
            fire(KOV_RunRun);
        }
        ASSERT_TRUE(WindowMain_isRunLive(doc()));
        Document_setModified(doc(), 1);
    });
    WindowMain_runner()->end(doc(), 1);
}

TEST_F(CommandsTest, WithAReadOnlyFile)
{
    const std::string file = example("silicon-pn.kovra");
    chmod(file.c_str(), 0444);
    start({file});
    scratchPrograms();
    everyCommand("read-only file", [&] { keepModified(); });
    chmod(file.c_str(), 0644);
}

// Started without a file, the window holds a new device that no file is
// behind yet (a failed open keeps the device shown, so this and a file
// removed from under the window are the states without a device file).
// As started and after an edit, every command that needs the file is
// greyed out or says why it does nothing.
TEST_F(CommandsTest, WithANewDeviceThatHasNoFile)
{
    start();
    ASSERT_NE(doc(), nullptr);
    ASSERT_FALSE(Document_fileExists(doc()));
    scratchPrograms();
    for (int modified : {1, 0}) {
        everyCommand(modified ? "no device file, edited" : "no device file, as started", [&] {
            if (WindowMain_isRunLive(doc())) {
                WindowMain_runner()->end(doc(), 1);
            }
            ASSERT_FALSE(Document_fileExists(doc()));
            Document_setModified(doc(), modified);
        });
    }
}

TEST_F(CommandsTest, AfterTheDeviceFileWasRemoved)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    std::filesystem::remove(file);
    scratchPrograms();
    for (int modified : {1, 0}) {
        everyCommand(modified ? "device file removed, edited" : "device file removed", [&] {
            if (WindowMain_isRunLive(doc())) {
                WindowMain_runner()->end(doc(), 1);
            }
            std::filesystem::remove(file);
            Document_setModified(doc(), modified);
        });
    }
}

// The window is without a device only if a New cannot build one: memory
// that runs out at any point of a New leaves the device shown in place and
// says so, and every command then acts on that device as before.
TEST_F(CommandsTest, AfterANewThatRanOutOfMemory)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    scratchPrograms();
    auto failingNew = [&](long long grants) {
        kov_MemoryRunDryAfter(grants);
        fire(KOV_FileNew);
        kov_MemoryRunDryAfter(-1);
    };
    everyCommand("after a New that ran out of memory", [&] {
        keepModified();
        if (doc() != nullptr) {
            IupScriptAnswer("Device modified", "YES");
        }
        failingNew(0);
    });

    ASSERT_EQ(Document_open(file.c_str(), 0, 1), 1);
    const Device* shown = device();
    const int layers = shown->layerCount;
    long long grants = 0;
    for (; grants < 5000 && device() == shown; ++grants) {
        kovraShowInfo("", 0, 9);
        failingNew(grants);
        ASSERT_NE(device(), nullptr) << "memory ran out after " << grants << " blocks";
        if (device() == shown) {
            EXPECT_EQ(device()->layerCount, layers) << grants;
            EXPECT_EQ(status().rfind("Cannot create a new device: out of memory", 0), 0u)
                << grants << ": " << status();
        }
    }
    // Enough memory, and New made its device, whole.
    EXPECT_GT(grants, 1);
    ASSERT_NE(device(), shown);
    EXPECT_EQ(device()->layerCount, 2);
}

}  // namespace
