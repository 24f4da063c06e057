// The writer: the header, the variables, which keys each section carries,
// and its refusals. That what it writes loads back into the same device is
// the round-trip test's matter.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "deviceCompare.h"
#include "fileSizeLimit.h"
#include "unprivileged.h"

using namespace inputtest;

namespace {

// Keys of a section as the last save left them in the store.
std::vector<std::string> keysOf(const DeviceRun& run, const wchar_t* section)
{
    // Walks the section's records in stored order, so the list shows the order in which the writer
    // added keys. A missing section gives an empty list.
    std::vector<std::string> keys;
    const foSection* found = run.input.getSection(section);
    for (int i = 0; found != nullptr && i < found->getRecordCount(); ++i) {
        keys.push_back(kov_toUtf8(found->getRecord(i)->getKey()));
    }
    return keys;
}

// Same lookup as in the line tests: "(absent)" for a missing key, the stored text otherwise.
std::string savedValue(const DeviceRun& run, const wchar_t* section, const wchar_t* key)
{
    wchar_t value[foRecord::VALUE_SIZE] = {};
    if (!run.input.getValue(section, key, value, nullptr)) {
        return "(absent)";
    }
    return kov_toUtf8(value);
}

bool hasKey(const DeviceRun& run, const wchar_t* section, const char* key)
{
    // Linear search over the UTF-8 key list, so a key matches only with the exact letters and case
    // the writer used.
    const std::vector<std::string> keys = keysOf(run, section);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A device made in memory, as a caller other than the reader builds it.
void buildDevice(DeviceRun& run)
{
    // ASSERT_NE inside this void helper returns only from the helper. The calling test then goes
    // on with whatever part of the device was built.
    ekLayer* layer = run.device->addLayer(L"GaAs", L"Layer1", ekLevel::TYPE_ACCEPTOR);
    ASSERT_NE(layer, nullptr);
    layer->updateMain(0.7, 0.0, 0.0, 0.0, 0.0);
    layer->updateMass(0.36, 0.49, 0.16, 0.24, 0.044);
    layer->updateTherm(1.3, 0.7);
    layer->updateMobility(1e6, 4000, 400);
    layer->updateLattice(0, 0.4, 4.0, 4.0, 0, 0, 0, 0, 100, 400, 0);
    layer->updateDopant(ekLevel::TYPE_ACCEPTOR, 3e17, 1e19, 0.02, 0.0, 1e-8, 2e-8, 2.0);
    // Layer1 gets one donor trap besides its acceptor dopant.
    layer->addTrap(L"D1", ekLevel::TYPE_DONOR, 2e14, 1e19, 0.3, 0.0, 1e-9, 1e-9, 1.0, true);
    // The second layer has no dopant type, and updateDopant below gives it a density of 0.
    ekLayer* intrinsic = run.device->addLayer(L"Si", L"Layer2", ekLevel::TYPE_NONE);
    ASSERT_NE(intrinsic, nullptr);
    intrinsic->updateMain(5, 0.0, 0.0, 0.0, 0.0);
    intrinsic->updateMass(0.36, 0.49, 0.16, 0.24, 0.044);
    intrinsic->updateTherm(1.3, 0.7);
    intrinsic->updateMobility(1e6, 1000, 500);
    intrinsic->updateLattice(0, 0.4, 4.0, 4.0, 0, 0, 0, 0, 100, 400, 0);
    intrinsic->updateDopant(ekLevel::TYPE_NONE, 0.0, 1e19, 0.0, 0.0, 1e-7, 1e-7, 1.0);
    // Called once both layers exist and before the contacts are given their layers.
    run.device->updateThickness();
    run.device->updateMain(L"Built", nullptr);
    // The anode's velocities, 1e5, differ from the cathode's 1e7. The contact test reads 1e7 as
    // the default.
    run.device->getAnode()->update(L"Cx", 0.0, 1e5, 1e5, 0x10, nullptr, layer, 0);
    // Tunnelling is set on the anode only, so the cathode has none to write.
    run.device->getAnode()->setTunnel(true);
    run.device->updateAnodeIndex(L"Cx", 0.0, 1.0, 0.0);
    run.device->getCathode()->update(L"Cx", 0.0, 1e7, 1e7, 0x10, nullptr, intrinsic, 0);
    run.device->updateCathodeIndex(L"Cx", 0.0, 1.0, 0.0);
    // A bias sweep and AM1.5 light give the writer the Voltage and Light sections to write.
    run.excitation->setV(0, 1, 0.05, -1000, 1000, ekExcitation::BIAS_SWEEP, nullptr);
    run.excitation->setW(0.3, 3.0, 0.01, 1e15, ekExcitation::LIGHT_AM15, false);
    // The solver and output type are set here, so the Numeric section has values for the save
    // tests to read back.
    run.param.solver = 0x51;
    run.sigma.setOutputType(0x01);
}

}  // namespace

TEST(SaveHeader, ADeviceWithoutItsOwnHeaderGetsTheStandardOne)
{
    TempFolder scratch;
    DeviceRun run;
    buildDevice(run);
    ASSERT_TRUE(run.save(scratch.file("built.kovra"))) << run.message();
    const std::string text = readText(scratch.file("built.kovra"));
    // The regex fixes the standard header text and requires a 'Saved:' stamp shaped like a date
    // and time, followed by a space, with [Device] next. '[^]*' then matches the rest, newlines
    // included.
    const std::regex header("# Kovra <SL>\n# The above first line is mandatory\n#\n"
                            "# Kovra <Version 3\\.0 Build 2412Linux\n#\n"
                            "# Saved: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \n"
                            "\\[Device\\]\n[^]*");
    EXPECT_TRUE(std::regex_match(text, header)) << text;
}

TEST(SaveHeader, ALoadedHeaderIsKeptAndVariablesFollowIt)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(run.load(corpusPath("valid/variables.kovra"))) << run.message();
    ASSERT_TRUE(run.save(scratch.file("copy.kovra"))) << run.message();
    const std::string text = readText(scratch.file("copy.kovra"));
    // rfind from position 0 checks that the text starts with this prefix: the loaded header, a
    // blank line, the variables as evaluated numbers (2e+16) or quoted text, a blank line, then
    // [Device].
    EXPECT_EQ(text.rfind("# Kovra <SL>\n# Variables, expressions, comments and directives.\n"
                         "#; a header line may also start with a semicolon\n\n"
                         "$emitter=0.2\n$base=2\n$doping=2e+16\n$label=\"n-type # base\"\n"
                         "$gap=1.12\n\n[Device]\n",
                         0),
              0u)
        << text;
}

TEST(SaveLayers, ABuiltInMaterialWritesOnlyWhatDiffersFromIt)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(run.load(corpusPath("valid/minimal.kovra"))) << run.message();
    ASSERT_TRUE(run.save(scratch.file("copy.kovra"))) << run.message();
    // Dopant values are written whole; the constant index equals the
    // material's and is left out.
    EXPECT_EQ(keysOf(run, L"Layer1"),
              std::vector<std::string>({"Material", "Thickness", "Dopant.Type", "Dopant.N",
                                        "Dopant.Nr", "Dopant.E", "Dopant.F", "Dopant.Taun",
                                        "Dopant.Taup", "Mesh.Points"}));
}

TEST(SaveLayers, ChangedValuesScaledLatticeAndEveryTrapAreWritten)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(run.load(corpusPath("valid/traps.kovra"))) << run.message();
    ASSERT_TRUE(run.save(scratch.file("copy.kovra"))) << run.message();
    // Layer2 keeps its type 'I' with no density key.
    EXPECT_EQ(savedValue(run, L"Layer2", L"Dopant.Type"), "I");
    EXPECT_FALSE(hasKey(run, L"Layer2", "Dopant.N"));
    // Trap types are written as the words Donor and Acceptor, with a trap's other values under the
    // same TrapN prefix.
    EXPECT_EQ(savedValue(run, L"Layer2", L"Trap1.Type"), "Donor");
    EXPECT_EQ(savedValue(run, L"Layer2", L"Trap2.Type"), "Acceptor");
    EXPECT_EQ(savedValue(run, L"Layer2", L"Trap2.F"), "2");
    EXPECT_FALSE(hasKey(run, L"Layer2", "Trap3.N"));
    EXPECT_EQ(savedValue(run, L"Layer3", L"Lattice.e31"), "-0.5");
    EXPECT_EQ(savedValue(run, L"Layer3", L"Lattice.Psp"), "-0.3");
    EXPECT_EQ(savedValue(run, L"Layer3", L"Lattice.c13"), "110");
    // Only the lattice values shown above are written; e33 and Bandgap are left out of Layer3.
    EXPECT_FALSE(hasKey(run, L"Layer3", "Lattice.e33"));
    EXPECT_FALSE(hasKey(run, L"Layer3", "Bandgap"));
}

TEST(SaveLayers, AnAlloyWritesItsCompositionAndModelsFollowTheMeshPoints)
{
    TempFolder scratch;
    DeviceRun alloy;
    ASSERT_TRUE(alloy.load(corpusPath("valid/alloy.kovra"))) << alloy.message();
    ASSERT_TRUE(alloy.save(scratch.file("alloy.kovra"))) << alloy.message();
    // Composition and bowing are written for the alloy layer, while Layer2 gets no composition
    // key.
    EXPECT_EQ(savedValue(alloy, L"Layer1", L"Composition.x"), "0.3");
    EXPECT_EQ(savedValue(alloy, L"Layer1", L"Bandgap.Bowing"), "0.37");
    EXPECT_FALSE(hasKey(alloy, L"Layer2", "Composition.x"));
    // What the composition gives is left out: the reader would only warn
    // that it does not use it.
    for (const char* derived : {"Bandgap", "Affinity", "NC", "NV", "Permittivity", "Mobility.N",
                                "Taun", "Index.n", "Lattice.a"}) {
        EXPECT_FALSE(hasKey(alloy, L"Layer1", derived)) << derived;
    }
    // The reload logs to a file, so a warning about a key it does not use would show.
    const std::string log = scratch.file("reload.log");
    DeviceRun again(0, log);
    ASSERT_TRUE(again.load(scratch.file("alloy.kovra"))) << again.message();
    EXPECT_EQ(readText(log).find("[WARNING]"), std::string::npos) << readText(log);
    // Bandgap and affinity come out equal although neither was written, so the reload derives them
    // again from the composition.
    EXPECT_DOUBLE_EQ(again.layer(0)->getBandgap(), alloy.layer(0)->getBandgap());
    EXPECT_DOUBLE_EQ(again.layer(0)->getAffinity(), alloy.layer(0)->getAffinity());

    DeviceRun models;
    ASSERT_TRUE(models.load(corpusPath("valid/models.kovra"))) << models.message();
    ASSERT_TRUE(models.save(scratch.file("models.kovra"))) << models.message();
    const std::vector<std::string> keys = keysOf(models, L"Layer1");
    // Finds Mesh.Points so the keys after it can be compared as one ordered tail.
    const auto mesh = std::find(keys.begin(), keys.end(), "Mesh.Points");
    ASSERT_NE(mesh, keys.end());
    // The nine model and count keys come last, in exactly this order.
    EXPECT_EQ(std::vector<std::string>(mesh + 1, keys.end()),
              std::vector<std::string>({"Mobility.Model", "Lattice.Model", "Index.Model",
                                        "Bandgap.Model", "Permittivity.Model", "Dopant.Model",
                                        "Trap.Model", "Trap.Count", "Recombination.Model"}));
    // With Trap.Count written as 3, neither Dopant.Type nor per-trap keys such as Trap1.N appear
    // for this layer.
    EXPECT_EQ(savedValue(models, L"Layer1", L"Trap.Count"), "3");
    EXPECT_FALSE(hasKey(models, L"Layer1", "Dopant.Type"));
    EXPECT_FALSE(hasKey(models, L"Layer1", "Trap1.N"));
}

// Velocities act on Schottky contacts: an ohmic contact keeps them only
// when they were given, so that a saved file warns exactly when its source
// did.
TEST(SaveContacts, VelocitiesOfAnOhmicContactAreWrittenOnlyWhenGiven)
{
    TempFolder scratch;
    DeviceRun run;
    buildDevice(run);  // anode ohmic with 1e5, cathode ohmic with the default
    ASSERT_TRUE(run.save(scratch.file("built.kovra"))) << run.message();
    // The anode's 1e5 is written as 1e+05.
    EXPECT_EQ(savedValue(run, L"Anode", L"Anode.Rn"), "1e+05");
    // The cathode's default velocities are not written.
    EXPECT_FALSE(hasKey(run, L"Cathode", "Cathode.Rn"));
    EXPECT_FALSE(hasKey(run, L"Cathode", "Cathode.Rp"));
    // Only the second and fifth arguments change from buildDevice's cathode update: 0.0 becomes
    // 0.8 and 0x10 becomes 0x11.
    run.device->getCathode()->update(L"Cx", 0.8, 1e7, 1e7, 0x11, nullptr, run.layer(1), 0);
    ASSERT_TRUE(run.save(scratch.file("schottky.kovra"))) << run.message();
    // Now both velocities, still 1e7, are written.
    EXPECT_EQ(savedValue(run, L"Cathode", L"Cathode.Rn"), "1e+07");
    EXPECT_EQ(savedValue(run, L"Cathode", L"Cathode.Rp"), "1e+07");
}

TEST(SaveContacts, TunnellingIsWrittenAsAWordTheReaderTakes)
{
    TempFolder scratch;
    DeviceRun run;
    buildDevice(run);
    ASSERT_TRUE(run.save(scratch.file("built.kovra"))) << run.message();
    // 'Yes' is the word that the reload below turns back into isTunnel().
    EXPECT_EQ(savedValue(run, L"Anode", L"Anode.Tunnel"), "Yes");
    EXPECT_FALSE(hasKey(run, L"Cathode", "Cathode.Tunnel"));
    DeviceRun again;
    ASSERT_TRUE(again.load(scratch.file("built.kovra"))) << again.message();
    EXPECT_TRUE(again.device->getAnode()->isTunnel());
}

TEST(SaveNumeric, VerboseFollowsTheVerboseNibbleOnly)
{
    struct Case {
        uint8_t outputType;
        const char* written;
    };
    for (const Case& c :
         {Case{0x00, "No"}, Case{0x01, "(absent)"}, Case{0x11, "Yes"}, Case{0x10, "Yes"}}) {
        TempFolder scratch;
        DeviceRun run;
        buildDevice(run);
        run.sigma.setOutputType(c.outputType);
        ASSERT_TRUE(run.save(scratch.file("built.kovra"))) << run.message();
        // int() makes gtest print the uint8_t as a number rather than as a character.
        EXPECT_EQ(savedValue(run, L"Numeric", L"Numeric.Verbose"), c.written) << int(c.outputType);
    }
}

TEST(SaveNumeric, EmptyNamesAreLeftOutAndTheSolverIsKept)
{
    TempFolder scratch;
    DeviceRun run;
    buildDevice(run);
    run.param.points = 700;
    ASSERT_TRUE(run.save(scratch.file("built.kovra"))) << run.message();
    // The guess name is empty here, so no Guess key is written.
    EXPECT_FALSE(hasKey(run, L"Numeric", "Numeric.Guess"));
    // The solver that buildDevice sets is kept under InnermostSolver.
    EXPECT_EQ(savedValue(run, L"Numeric", L"Numeric.InnermostSolver"), "gmres");
    EXPECT_EQ(savedValue(run, L"Numeric", L"Numeric.Points"), "700");
    EXPECT_EQ(savedValue(run, L"Numeric", L"Numeric.Mesh"), "Layer");

    // An exact mesh count cannot be written as a point count.
    run.param.mesh = nuParam::MESH_EXACT;
    ASSERT_TRUE(run.save(scratch.file("exact.kovra"))) << run.message();
    // keysOf reads the store after this second save. The Points key from the first save is gone,
    // so the store holds only the latest save's keys.
    EXPECT_FALSE(hasKey(run, L"Numeric", "Numeric.Points"));
}

TEST(SaveDevices, ADeviceBuiltInMemoryLoadsBackFromItsFile)
{
    TempFolder scratch;
    DeviceRun built;
    buildDevice(built);
    ASSERT_TRUE(built.save(scratch.file("built.kovra"))) << built.message();
    DeviceRun loaded;
    ASSERT_TRUE(loaded.load(scratch.file("built.kovra"))) << loaded.message();
    // The reader brings the header in; everything else is as built.
    loaded.device->initHeader();
    built.device->initHeader();
    expectSameRun(built, loaded);
}

TEST(SaveRefusals, MissingObjectsNoLayersAndAnUnwritablePath)
{
    TempFolder scratch;
    DeviceRun run;
    const std::wstring path = kov_toWide(scratch.file("x.kovra"));
    // Refused with sigma null, so the run's message is checked only after the next call.
    EXPECT_FALSE(run.input.save(path.c_str(), nullptr, run.device.get(), run.excitation.get(),
                                nullptr, &run.param));
    // With the device null the refusal is reported as an invalid device.
    EXPECT_FALSE(run.input.save(path.c_str(), nullptr, nullptr, run.excitation.get(), &run.sigma,
                                &run.param));
    EXPECT_EQ(run.message(), "[ERROR]   invalid device\n");
    // Clears the message so the next check sees only the next refusal.
    run.sigma.reset();
    // The run has no layers yet, so the save is refused and no file is created.
    EXPECT_FALSE(run.save(scratch.file("x.kovra")));
    EXPECT_EQ(run.message(), "[ERROR]   invalid device (no layers)\n");
    EXPECT_FALSE(std::filesystem::exists(scratch.file("x.kovra")));

    run.sigma.reset();
    ASSERT_TRUE(run.load(corpusPath("valid/minimal.kovra"))) << run.message();
    // Saving into folders that do not exist fails at file creation.
    EXPECT_FALSE(run.save(scratch.file("no/such/folder/x.kovra")));
    // The message names the file, then the folder that could not be written, and ends with the
    // system's text for the error.
    EXPECT_EQ(run.message(), "[ERROR]   device not saved: cannot create file " +
                                 scratch.file("no/such/folder/x.kovra") +
                                 ": cannot write in folder '" + scratch.file("no/such/folder") +
                                 "': No such file or directory\n");
}

// A save that cannot complete, whatever stops it, leaves the file of an
// earlier save whole with its mode and no temporary beside it, and says
// why.
namespace {

// One way a save can fail, with the text its message must contain. name also names the test case.
struct SaveFailure {
    const char* name;
    // Sets the failure up in folder, which holds the earlier cell.kovra.
    void (*prepare)(const TempFolder& folder);
    const char* reason;           // the end of the message
    rlim_t sizeLimit;             // a full disk: no file may grow beyond this (0: none)
    bool asOrdinaryUser = false;  // saved by an ordinary user, in a child process
};

// Three failures: a size cap of 8 bytes, a read-only file and a read-only folder.
const SaveFailure SAVE_FAILURES[] = {
    {"FullDisk", [](const TempFolder&) {}, "File too large", 8},
    {"ReadOnlyFile",
     [](const TempFolder& f) { EXPECT_EQ(::chmod(f.file("cell.kovra").c_str(), 0444), 0); },
     "the file is read-only", 0},
    {"ReadOnlyFolder",
     [](const TempFolder& f) {
         // Root writes into read-only folders: this save runs as an ordinary user.
         shareWithUnprivileged(f.folder());
         // 0555 keeps the folder readable and listable but not writable, so neither a new file nor
         // a temporary can be made in it.
         EXPECT_EQ(::chmod(f.folder().c_str(), 0555), 0);
     },
     "Permission denied", 0, true},
};

}  // namespace

// Runs once per SAVE_FAILURES entry.
class SaveFailing : public testing::TestWithParam<SaveFailure> {};

TEST_P(SaveFailing, KeepsTheEarlierFileWhole)
{
    const SaveFailure& c = GetParam();
    const std::string earlier = "# an earlier device\n";
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(run.load(corpusPath("valid/minimal.kovra"))) << run.message();
    // Clears any message from the load, so the message checked is the save's.
    run.sigma.reset();
    // The earlier file is written before prepare, because ReadOnlyFile's setup changes this file's
    // mode.
    const std::string path = scratch.write("cell.kovra", earlier);
    c.prepare(scratch);
    // The mode before the save is compared after it, so a failed save must leave the mode
    // unchanged.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    bool saved = true;
    std::string message;
    if (c.asOrdinaryUser) {
        // The save runs as an ordinary user in a child process, so its result comes back as text:
        // a first line 'saved' or 'not saved', then the message.
        const std::optional<std::string> answer = runUnprivileged([&] {
            const bool ok = run.save(path);
            return std::string(ok ? "saved\n" : "not saved\n") + run.message();
        });
        ::chmod(scratch.folder().c_str(), 0755);
        ASSERT_TRUE(answer.has_value());
        // 'not saved\n' does not start with 'saved\n', so only a successful save matches at
        // position 0.
        saved = answer->rfind("saved\n", 0) == 0;
        // Everything after the first newline is the message.
        message = answer->substr(answer->find('\n') + 1);
    } else {
        {
            std::optional<FileSizeLimit> limit;
            // Only FullDisk has a non-zero size, so only it sets a cap.
            if (c.sizeLimit != 0) {
                limit.emplace(c.sizeLimit);
                ASSERT_TRUE(limit->ok());
            }
            saved = run.save(path);
        }
        message = run.message();
    }
    ::chmod(scratch.folder().c_str(), 0755);
    EXPECT_FALSE(saved);
    // Every failure shares this message start. The path and the case's reason must also appear in
    // it.
    EXPECT_EQ(message.rfind("[ERROR]   device not saved: cannot ", 0), 0u) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // The earlier 20-byte content must be untouched.
    EXPECT_EQ(readText(path), earlier);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The folder must hold only cell.kovra, so any temporary left beside it shows up as a second
    // entry.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.folder())) {
        EXPECT_EQ(entry.path().filename().string(), "cell.kovra");
    }
}

// Test names come from each case's name: FullDisk, ReadOnlyFile, ReadOnlyFolder.
INSTANTIATE_TEST_SUITE_P(Failures, SaveFailing, testing::ValuesIn(SAVE_FAILURES),
                         [](const testing::TestParamInfo<SaveFailure>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The warnings a load gives, from the channel's log file.
std::vector<std::string> warningsOfLoad(const std::string& device, const TempFolder& scratch,
                                        const std::string& logName)
{
    // A run built with 0 and this log path, whose warnings are then read back from the file.
    const std::string log = scratch.file(logName);
    DeviceRun run(0, log);
    EXPECT_TRUE(run.load(device)) << run.message();
    std::vector<std::string> warnings;
    // A load that writes nothing may leave no log file, which counts as no warnings.
    std::istringstream lines(std::filesystem::exists(log) ? readText(log) : std::string());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[WARNING]") != std::string::npos) {
            warnings.push_back(line);
        }
    }
    return warnings;
}

// A copy of a device that loads without warnings loads without warnings
// too, whatever its bias and light: the writer writes only what the
// reader uses for that source.
TEST(SaveExcitation, TheCopyOfADeviceWithoutWarningsLoadsWithoutWarnings)
{
    // One set of bias values shared by the sweep cases.
    const std::string sweep = "    Voltage.Start=0\n    Voltage.End=0.4\n    Voltage.Step=0.1\n";
    const struct {
        const char* name;
        std::string sections;
    } cases[] = {
        {"bias file", "[Voltage]\n    Voltage.Source=\"bias.txt\"\n"},
        {"bias file with AM1.5",
         "[Voltage]\n    Voltage.Source=\"bias.txt\"\n[Light]\n    Light.Source=\"AM1.5\"\n"},
        {"bias sweep", "[Voltage]\n" + sweep},
        {"bias sweep with AM1.5", "[Voltage]\n" + sweep + "[Light]\n    Light.Source=\"AM1.5\"\n"},
        {"bias sweep with one wavelength",
         "[Voltage]\n" + sweep +
             "[Light]\n    Light.Source=\"Mono\"\n    Light.Wavelength=0.5\n    Light.Flux=1e16\n"},
        {"bias sweep with a spectrum file",
         "[Voltage]\n" + sweep + "[Light]\n    Light.Source=\"spectrum.txt\"\n"},
        {"no bias", "[Voltage]\n    Voltage.Source=\"None\"\n"},
        {"wavelength sweep at one bias",
         "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0\n    Voltage.Step=0\n"
         "[Light]\n    Light.Source=\"Sweep\"\n    Light.Start=0.4\n    Light.End=0.6\n"
         "    Light.Step=0.1\n    Light.Flux=1e16\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder scratch;
        // The files named by Voltage.Source and Light.Source are created in the scratch folder.
        // bias.txt holds three bias values and spectrum.txt three tab-separated pairs.
        writeText(scratch.file("bias.txt"), "0\n0.1\n0.2\n");
        writeText(scratch.file("spectrum.txt"), "0.4\t1e16\n0.5\t2e16\n0.6\t1e16\n");
        const std::string device = deviceFile(scratch, LAYER + c.sections);
        // The source must load without warnings, so any warning from the copy comes from what the
        // writer wrote.
        ASSERT_TRUE(warningsOfLoad(device, scratch, "original.log").empty());

        DeviceRun run;
        ASSERT_TRUE(run.load(device)) << run.message();
        const std::string copy = scratch.file("copy.kovra");
        ASSERT_TRUE(run.save(copy)) << run.message();
        const std::vector<std::string> warnings = warningsOfLoad(copy, scratch, "copy.log");
        // warnings.front() is evaluated only when the expectation fails, that is when the list is
        // not empty. The copy's text follows to show what was written.
        EXPECT_TRUE(warnings.empty()) << warnings.front() << "\n" << readText(copy);
    }
}

}  // namespace
