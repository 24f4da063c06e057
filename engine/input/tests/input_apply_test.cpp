// The stored values reaching the model: layer parameters with their
// defaults, alloys, dopant and traps, contacts, bias and light, numeric
// settings and the output folder.
#include <algorithm>
#include <cstdlib>

#include "ekContact.h"
#include "ekLevel.h"
#include "guideText.h"
#include "inputTestSupport.h"

using namespace inputtest;

namespace {

// Most tests add these keys to each layer so that it has a plain donor dopant of 1e16. The four
// leading spaces match the indentation of the other keys written under a section header.
const std::string DOPED = "    Dopant.Type=\"N\"\n    Dopant.N=1e16\n";

// Loads "# Kovra <SL>" and body; the run keeps the result.
bool loadBody(DeviceRun& run, const TempFolder& scratch, const std::string& body)
{
    // Every call writes the same file name in the scratch folder. A second load in the same folder
    // therefore overwrites the first device file; the `high` run in the numeric test relies on
    // this.
    const std::string path = scratch.file("device.kovra");
    writeText(path, "# Kovra <SL>\n" + body);
    const bool loaded = run.load(path);
    // EXPECT rather than ASSERT records the failure along with the run's message and still returns
    // the result. Callers can then wrap the call in ASSERT_TRUE to stop their own test.
    EXPECT_TRUE(loaded) << run.message();
    return loaded;
}

// The layer is 1 thick (the verbose line prints it as 1 um). Callers append the material, dopant
// and model keys after the thickness.
std::string oneLayer(const std::string& keys) { return "[Layer1]\n    Thickness=1\n" + keys; }

// A model script beside the device file: the reader checks it is there,
// the run would call it.
void script(const TempFolder& scratch, const std::string& name)
{
    // Creating the parent folders first lets names that contain a folder, such as "models/mu.lua",
    // be written. Only the file's existence matters; its text is never run here.
    std::filesystem::create_directories(std::filesystem::path(scratch.file(name)).parent_path());
    writeText(scratch.file(name), "-- a model script the reader finds\n");
}

// A sweep for the light to be simulated along.
const std::string SWEEP =
    "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n    Voltage.Step=0.05\n";

}  // namespace

// One [Device] section feeds three places: the device itself, each layer's temperature and the
// simulator's normalisation.
TEST(LoadDevice, NameTemperatureAndScaleReachDeviceAndNormalisation)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         "[Device]\n    Name=\"Cell\"\n    Temperature=350\n"
                         "    Polarization.Scale=-2.5\n" +
                             oneLayer(DOPED)));
    EXPECT_EQ(kov_toUtf8(run.device->getName()), "Cell");
    EXPECT_DOUBLE_EQ(run.device->getT(), 350.0);
    EXPECT_DOUBLE_EQ(run.layer(0)->getT(), 350.0);
    EXPECT_DOUBLE_EQ(run.device->getPolarizationScale(), -2.5);
    EXPECT_DOUBLE_EQ(run.simulator->getNorm().T, 350.0);
    // The thermal voltage scales linearly with temperature from its 300 K value: 0.025852 * 350 /
    // 300 is about 0.030161.
    EXPECT_NEAR(run.simulator->getNorm().Vt, 0.025851999786 * 350.0 / 300.0, 1e-15);
}

// Absent keys take the material's own values; a layer never inherits from
// the layer before it.
TEST(LoadLayer, AbsentKeysTakeTheMaterialsValues)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         "[Layer1]\n    Material=\"InP\"\n    Thickness=1\n"
                         "    Bandgap=1.5\n    Mobility.N=2500\n" +
                             DOPED + "[Layer2]\n    Material=\"InP\"\n    Thickness=2\n" + DOPED));
    // A layer built straight from the material table holds the material's own values to compare
    // against. Its name differs on purpose, since only the values are compared.
    const ekLayer reference(&run.sigma, L"InP", L"LayerX");
    const ekLayer* first = run.layer(0);
    const ekLayer* second = run.layer(1);
    EXPECT_DOUBLE_EQ(first->getBandgap(), 1.5);
    EXPECT_DOUBLE_EQ(first->getMobn(), 2500.0);
    // Layer2 gives no Bandgap, so it must equal the table value. If layers inherited from the
    // previous layer, this would read 1.5 instead.
    EXPECT_DOUBLE_EQ(second->getBandgap(), reference.getBandgap());
    EXPECT_DOUBLE_EQ(second->getMobn(), reference.getMobn());
    EXPECT_DOUBLE_EQ(second->getAffinity(), reference.getAffinity());
    EXPECT_DOUBLE_EQ(second->getEps(), reference.getEps());
    EXPECT_DOUBLE_EQ(second->getTaun(), reference.getTaun());
    EXPECT_DOUBLE_EQ(second->getIndexn(), reference.getIndexn());
    // Values the file never sets for a plain material.
    EXPECT_DOUBLE_EQ(second->getMe(), 0.36);
    // These values are compared with literal numbers rather than the reference layer. A change to
    // the material table therefore fails here too, not only in the reference.
    EXPECT_DOUBLE_EQ(second->getMhh(), 0.49);
    EXPECT_DOUBLE_EQ(second->getEso(), 0.044);
    EXPECT_DOUBLE_EQ(second->getEbr(), 1e6);
    EXPECT_DOUBLE_EQ(second->getThermc(), 1.3);
    EXPECT_DOUBLE_EQ(second->getHeat(), 0.7);
    EXPECT_DOUBLE_EQ(second->getLatticeB(), 4.0);
    EXPECT_DOUBLE_EQ(second->getLatticeC11(), 0.0);
    // The layer takes its name from its section header.
    EXPECT_EQ(kov_toUtf8(second->getName()), "Layer2");
    // The device thickness is the sum of its layers: 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(run.device->getThickness(), 3.0);
}

TEST(LoadLayer, WithoutMaterialTheLayerIsSilicon)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED)));
    // Leaving out the Material key gives the material "Si".
    EXPECT_EQ(kov_toUtf8(run.layer(0)->getMaterial()), "Si");
}

// Eg = x Eg(AC) + (1-x) Eg(BC) - x(1-x) b; the file's own values for the
// interpolated parameters do not count.
TEST(LoadLayer, AnAlloyInterpolatesBetweenItsEndMembers)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         "[Layer1]\n    Material=\"AlGaAs\"\n    Thickness=1\n"
                         "    Composition.x=0.3\n    Bandgap.Bowing=0.37\n"
                         "    Bandgap=9\n    Mobility.N=1\n" +
                             DOPED));
    // The end members are plain layers of each binary. x weights the first one (AlAs) and 1 - x
    // weights the second (GaAs).
    const ekLayer alas(&run.sigma, L"AlAs", L"LayerAC");
    const ekLayer gaas(&run.sigma, L"GaAs", L"LayerBC");
    const ekLayer* layer = run.layer(0);
    const double x = 0.3;
    auto mix = [&](double a, double b) { return x * a + (1 - x) * b; };
    // With x = 0.3 and bowing 0.37, the bowing term is 0.3 * 0.7 * 0.37 = 0.0777 below the linear
    // mix. The file's Bandgap=9 must have no effect on this result.
    EXPECT_DOUBLE_EQ(layer->getBandgap(),
                     mix(alas.getBandgap(), gaas.getBandgap()) - x * (1 - x) * 0.37);
    EXPECT_DOUBLE_EQ(layer->getAffinity(), mix(alas.getAffinity(), gaas.getAffinity()));
    EXPECT_DOUBLE_EQ(layer->getNC(), mix(alas.getNC(), gaas.getNC()));
    EXPECT_DOUBLE_EQ(layer->getEps(), mix(alas.getEps(), gaas.getEps()));
    EXPECT_DOUBLE_EQ(layer->getMe(), mix(alas.getMe(), gaas.getMe()));
    EXPECT_DOUBLE_EQ(layer->getMobn(), mix(alas.getMobn(), gaas.getMobn()));
    EXPECT_DOUBLE_EQ(layer->getBeta(), mix(alas.getBeta(), gaas.getBeta()));
    EXPECT_DOUBLE_EQ(layer->getIndexk(), mix(alas.getIndexk(), gaas.getIndexk()));
    // Besides the interpolated values, the layer keeps the composition and bowing exactly as
    // given.
    EXPECT_DOUBLE_EQ(layer->getCompositionX(), 0.3);
    EXPECT_DOUBLE_EQ(layer->getBandgapBowing(), 0.37);
    EXPECT_TRUE(layer->isAlloy());
}

TEST(LoadLayer, PiezoelectricAndPolarisationValuesAreScaledFromTheFile)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer("    Lattice.e31=0.5\n    Lattice.e33=-2\n"
                                  "    Lattice.Psp=0.25\n    Lattice.a=0.5\n" +
                                  DOPED)));
    // The two piezoelectric coefficients and the spontaneous polarisation are stored at 1e-4 times
    // the file's number: 0.5 becomes 5e-5, -2 becomes -2e-4 and 0.25 becomes 2.5e-5. The lattice
    // constant is stored unscaled.
    EXPECT_DOUBLE_EQ(run.layer(0)->getLatticeE31(), 5e-5);
    EXPECT_DOUBLE_EQ(run.layer(0)->getLatticeE33(), -2e-4);
    EXPECT_DOUBLE_EQ(run.layer(0)->getPsp(), 2.5e-5);
    EXPECT_DOUBLE_EQ(run.layer(0)->getLatticeA(), 0.5);
}

// The range checked is 5 to 5000. 3 becomes 5, 9000 and 50000 become 5000, while the limit 5 and
// the inner value 250 are kept as given.
TEST(LoadLayer, MeshPointsOutsideTheirRangeTakeTheNearestLimit)
{
    struct Case {
        const char* value;
        int points;
    };
    for (const Case& c :
         {Case{"3", 5}, Case{"9000", 5000}, Case{"50000", 5000}, Case{"5", 5}, Case{"250", 250}}) {
        TempFolder scratch;
        DeviceRun run;
        ASSERT_TRUE(loadBody(run, scratch,
                             oneLayer("    Mesh.Points=" + std::string(c.value) + "\n" + DOPED)));
        EXPECT_EQ(run.layer(0)->getMeshPoints(), c.points) << c.value;
    }
}

TEST(LoadLayer, UrbachWordsSwitchTheTailModel)
{
    struct Case {
        const char* word;
        bool on;
    };
    // The accepted words cover upper, lower and mixed case and the one-letter "y". Both "No" and
    // "None" switch the tail model off.
    for (const Case& c : {Case{"Yes", true}, Case{"y", true}, Case{"Def", true},
                          Case{"DEFAULT", true}, Case{"No", false}, Case{"None", false}}) {
        TempFolder scratch;
        DeviceRun run;
        ASSERT_TRUE(loadBody(
            run, scratch, oneLayer("    Urbach.Enable=\"" + std::string(c.word) + "\"\n" + DOPED)));
        EXPECT_EQ(run.layer(0)->isUrbach(), c.on) << c.word;
    }
}

// BandgapType sets the absorption law's gap kind of every material, the
// built-in ones too (their table marks GaP, AlAs and 6H-SiC direct), in
// each of its words, without a warning; a saved file keeps the choice.
TEST(LoadLayer, BandgapTypeSetsTheGapKindOfEveryMaterial)
{
    // Every built-in material is crossed with five spellings. "2" is read as indirect, the same as
    // "0".
    for (int i = 0; i < ekLayer::MATERIAL_COUNT; ++i) {
        const std::string material = kov_toUtf8(ekLayer::MATERIAL[i]);
        for (const auto& [word, direct] :
             {std::pair{"Direct", true}, std::pair{"1", true}, std::pair{"Indirect", false},
              std::pair{"0", false}, std::pair{"2", false}}) {
            SCOPED_TRACE(material + ", BandgapType=" + word);
            TempFolder scratch;
            const std::string log = scratch.file("log.txt");
            // Output level 0 with a log file: the log must not mention BandgapType at all, so no
            // warning or information line may be written for it.
            DeviceRun run(0, log);
            ASSERT_TRUE(loadBody(run, scratch,
                                 oneLayer("    Material=\"" + material + "\"\n    BandgapType=\"" +
                                          word + "\"\n" + DOPED)));
            EXPECT_EQ(run.layer(0)->isDirect(), direct);
            EXPECT_EQ(readText(log).find("BandgapType"), std::string::npos) << readText(log);

            // The run saves and a fresh run reloads the saved file. This checks that the writer
            // stores the gap kind instead of dropping it in favour of the table's own.
            const std::string saved = scratch.file("saved.kovra");
            ASSERT_TRUE(run.save(saved)) << run.message();
            DeviceRun again;
            ASSERT_TRUE(again.load(saved)) << again.message();
            EXPECT_EQ(again.layer(0)->isDirect(), direct);
        }
    }
}

// Three layers: an intrinsic layer, a layer with the one-letter acceptor word, and a layer with no
// type at all.
TEST(LoadDopant, TypesAndTheirDefaults)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         "[Layer1]\n    Thickness=1\n    Dopant.Type=\"Intrinsic\"\n"
                         "    Dopant.N=1e18\n"
                         "[Layer2]\n    Thickness=1\n    Dopant.Type=\"a\"\n    Dopant.N=3e17\n"
                         "    Dopant.E=1\n    Dopant.F=4\n    Dopant.Taun=2e-9\n"
                         "[Layer3]\n    Thickness=1\n    Dopant.N=5e15\n"));
    const ekLevel* intrinsic = run.layer(0)->getDopant();
    EXPECT_EQ(intrinsic->getType(), ekLevel::TYPE_NONE);
    // "Intrinsic" leaves a dopant of type none with density 0, even though the file gives
    // Dopant.N=1e18.
    EXPECT_DOUBLE_EQ(intrinsic->getN(), 0.0);
    const ekLevel* acceptor = run.layer(1)->getDopant();
    EXPECT_EQ(acceptor->getType(), ekLevel::TYPE_ACCEPTOR);
    EXPECT_DOUBLE_EQ(acceptor->getN(), 3e17);
    // Nr is not in the file, so this is the reader's default.
    EXPECT_DOUBLE_EQ(acceptor->getNr(), 1e19);
    // The level energy is capped at half the bandgap.
    EXPECT_DOUBLE_EQ(acceptor->getE(), run.layer(1)->getBandgap() / 2);
    EXPECT_DOUBLE_EQ(acceptor->getF(), 4.0);
    EXPECT_DOUBLE_EQ(acceptor->getTn(), 2e-9);
    // Taup is not given, so the hole time takes its default while Taun keeps the file's 2e-9.
    EXPECT_DOUBLE_EQ(acceptor->getTp(), 1e-7);
    const ekLevel* donor = run.layer(2)->getDopant();
    // A layer without Dopant.Type gets a donor with F 1.
    EXPECT_EQ(donor->getType(), ekLevel::TYPE_DONOR);
    EXPECT_DOUBLE_EQ(donor->getN(), 5e15);
    EXPECT_DOUBLE_EQ(donor->getF(), 1.0);
}

TEST(LoadDopant, ADopingModelReplacesTheDopantKeys)
{
    TempFolder scratch;
    // The script is created before the load, because the reader requires the named file to exist.
    script(scratch, "emitter.lua");
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer("    Dopant.Model=\"emitter.lua\"\n"
                                  "    Dopant.Type=\"nonsense\"\n")));
    // With a doping model, the invalid type word is not refused. The file gives no Dopant.N, yet
    // the dopant holds a donor at 1e16, because the script is never run here.
    EXPECT_EQ(run.layer(0)->getDopant()->getType(), ekLevel::TYPE_DONOR);
    EXPECT_DOUBLE_EQ(run.layer(0)->getDopant()->getN(), 1e16);
    // The script's relative name is resolved against the device file's folder.
    EXPECT_EQ(kov_toUtf8(run.layer(0)->getDopingScript()), scratch.file("emitter.lua"));
}

// Trap1 without F gets F 1; a complete Trap2 below 1e6 is dropped; the next
// accepted trap is the second of the D series.
TEST(LoadTraps, CompleteTrapsAreAcceptedInOrder)
{
    TempFolder scratch;
    DeviceRun run;
    std::string traps;
    // Each row lists the trap number, type, N, Nr, E, Taun and Taup. Trap2's N of 1e5 is below the
    // 1e6 limit named in the comment above.
    const char* rows[][7] = {{"1", "Donor", "1e15", "1e19", "0.3", "1e-9", "2e-9"},
                             {"2", "A", "1e5", "1e19", "0.2", "1e-9", "1e-9"},
                             {"3", "acceptor", "2e16", "1e18", "0.4", "3e-9", "4e-9"}};
    for (const auto& row : rows) {
        const std::string t = std::string("    Trap") + row[0] + ".";
        traps += t + "Type=\"" + row[1] + "\"\n" + t + "N=" + row[2] + "\n" + t + "Nr=" + row[3] +
                 "\n" + t + "E=" + row[4] + "\n" + t + "Taun=" + row[5] + "\n" + t +
                 "Taup=" + row[6] + "\n";
    }
    // Only Trap3 gets an F key, appended after the loop. Trap1 therefore shows the default and
    // Trap3 the given value.
    ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED + traps + "    Trap3.F=2\n")));
    const ekLayer* layer = run.layer(0);
    // Three traps are complete, but only two are kept because Trap2 is dropped.
    ASSERT_EQ(layer->getTrapCount(), 2);
    EXPECT_EQ(kov_toUtf8(layer->getTrap(0)->getName()), "D1");
    EXPECT_EQ(layer->getTrap(0)->getType(), ekLevel::TYPE_DONOR);
    EXPECT_DOUBLE_EQ(layer->getTrap(0)->getN(), 1e15);
    EXPECT_DOUBLE_EQ(layer->getTrap(0)->getF(), 1.0);
    EXPECT_DOUBLE_EQ(layer->getTrap(0)->getTp(), 2e-9);
    // The kept Trap3 is named D2 even though it is an acceptor. Names follow the order of
    // acceptance, not the trap's number or type.
    EXPECT_EQ(kov_toUtf8(layer->getTrap(1)->getName()), "D2");
    EXPECT_EQ(layer->getTrap(1)->getType(), ekLevel::TYPE_ACCEPTOR);
    EXPECT_DOUBLE_EQ(layer->getTrap(1)->getE(), 0.4);
    EXPECT_DOUBLE_EQ(layer->getTrap(1)->getF(), 2.0);
}

TEST(LoadTraps, ATrapModelGetsOnePlaceholderPerCountedTrap)
{
    TempFolder scratch;
    script(scratch, "traps.lua");
    DeviceRun run;
    // Trap.Count alone sets how many traps the layer holds when a model is named. The file writes
    // no keys for the individual traps.
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer(DOPED + "    Trap.Model=\"traps.lua\"\n"
                                          "    Trap.Count=3\n")));
    const ekLayer* layer = run.layer(0);
    ASSERT_EQ(layer->getTrapCount(), 3);
    const char* const names[] = {"D1", "D2", "D3"};
    for (int j = 0; j < 3; ++j) {
        const ekLevel* trap = layer->getTrap(j);
        EXPECT_EQ(kov_toUtf8(trap->getName()), names[j]);
        EXPECT_EQ(trap->getType(), ekLevel::TYPE_ACCEPTOR);
        // The placeholder densities step by 1e14: 1e15, 1.1e15 and 1.2e15. All are acceptors with
        // F 4 and W 0.01, filled in by the reader because the script is never run.
        EXPECT_DOUBLE_EQ(trap->getN(), 1e15 + j * 1e14);
        EXPECT_DOUBLE_EQ(trap->getF(), 4.0);
        EXPECT_DOUBLE_EQ(trap->getW(), 0.01);
    }
    EXPECT_TRUE(layer->isTrapScript());
}

TEST(LoadScripts, AModelIsTakenWhenItsNameHoldsLua)
{
    TempFolder scratch;
    script(scratch, "models/mu.lua");
    script(scratch, "n.lua");
    DeviceRun run;
    // The model name may include a subfolder. The word "none" sets no bandgap script, and a Lua
    // name under Index.Model selects the Lua index model.
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer(DOPED + "    Mobility.Model=\"models/mu.lua\"\n"
                                          "    Bandgap.Model=\"none\"\n"
                                          "    Index.Model=\"n.lua\"\n")));
    EXPECT_EQ(kov_toUtf8(run.layer(0)->getMobilityScript()), scratch.file("models/mu.lua"));
    EXPECT_FALSE(run.layer(0)->isBandgapScript());
    EXPECT_EQ(run.layer(0)->getIndexModel(), ekRegion::INDEX_LUA);
}

// The verbose line of a layer names the values it runs with: where a model
// computes the gap, the affinity, the mobilities or the doping, the line
// names the model rather than the material's values the layer keeps aside.
TEST(LoadScripts, TheLayerLineNamesTheModelsThatGiveItsValues)
{
    TempFolder scratch;
    script(scratch, "mu.lua");
    script(scratch, "gap.lua");
    const struct {
        const char* name;
        std::string keys;
        const char* said;
    } cases[] = {
        {"no model", "",
         "ND = 1e+16 1/cm3   t = 1 um   Eg = 1.12 eV   Chi = 4.17 eV   un = 1000 cm2/Vs   "
         "up = 500 cm2/Vs\n"},
        {"both models", "    Mobility.Model=\"mu.lua\"\n    Bandgap.Model=\"gap.lua\"\n",
         "ND = 1e+16 1/cm3   t = 1 um   Eg = from Bandgap.Model   Chi = from Bandgap.Model   "
         "un = from Mobility.Model   up = from Mobility.Model\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Verbose output goes to standard output, so it is captured here.
        DeviceRun run(nuSigma::OUTPUT_VERBOSE);
        testing::internal::CaptureStdout();
        // Capture is ended before the ASSERT. A fatal failure therefore returns with capture
        // already released and the printed text attached.
        const bool loaded = loadBody(run, scratch, oneLayer(DOPED + c.keys));
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << out;
        EXPECT_NE(out.find(std::string("[INFO]    [Layer1]:  ") + c.said), std::string::npos)
            << out;
    }
}

// A bare index-file name is looked for among the program's data.
TEST(LoadIndex, ABareFileNameIsFoundInTheProgramData)
{
    TempFolder scratch;
    std::filesystem::create_directories(scratch.file("etc/refractiveindex"));
    std::string table;
    // The table has ten tab-separated rows of wavelength, n and k, with wavelengths from 0.4
    // upward in steps of 0.1.
    for (int i = 0; i < 10; ++i) {
        table += std::to_string(0.4 + 0.1 * i) + "\t3.5\t0.1\n";
    }
    writeText(scratch.file("etc/refractiveindex/layer.nk"), table);
    // The previous value is copied into a string before setenv changes the environment.
    const char* before = std::getenv("KOVRA_APPDIR");
    const std::string saved = before != nullptr ? before : "";
    // The trailing slash is kept. The reader looks for a bare index-file name under this folder,
    // in etc/refractiveindex.
    setenv("KOVRA_APPDIR", (scratch.folder().string() + "/").c_str(), 1);
    DeviceRun run;
    const bool loaded = loadBody(run, scratch, oneLayer(DOPED + "    Index.File=\"layer.nk\"\n"));
    // The environment is restored before any ASSERT, so a failed load cannot leave the variable
    // pointing at a deleted scratch folder for later tests.
    if (before != nullptr) {
        setenv("KOVRA_APPDIR", saved.c_str(), 1);
    } else {
        unsetenv("KOVRA_APPDIR");
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(kov_toUtf8(run.layer(0)->getIndexFile()),
              scratch.folder().string() + "/etc/refractiveindex/layer.nk");
    EXPECT_EQ(run.layer(0)->getIndexModel(), ekRegion::INDEX_FILE);
    double first = 0, last = 0;
    int count = 0;
    // The call reports the first and last wavelength and the row count. One count per row gives
    // 10.
    ASSERT_TRUE(run.layer(0)->getDataIndex(&first, &last, &count));
    EXPECT_EQ(count, 10);
}

// A file written on Windows names its files with backslashes.
// No row of the shipped database carries index data, so Index.Database is
// refused for every material, as the reference says; an .nk file is the
// way to a measured index (IndexTable.TheReferenceExampleAbsorbsByItsK).
TEST(LoadIndex, DatabaseIndexIsRefusedForEveryMaterial)
{
    // The test first requires the reference document to state the refusal and its message. The
    // code and the document must then change together.
    const std::string reference = guide::read("docs/device-file.md");
    ASSERT_TRUE(guide::says(reference, "so `Yes` is refused for every material"));
    ASSERT_TRUE(guide::says(reference, "(`no index data in the material database for GaAs`)"));
    // Five names outside the built-in list are checked as well, so both built-in and other names
    // get the same refusal.
    std::vector<std::string> materials = {"Se", "MgO", "SnO2", "In2O3", "ITO"};
    for (int i = 0; i < ekLayer::MATERIAL_COUNT; ++i) {
        materials.push_back(kov_toUtf8(ekLayer::MATERIAL[i]));
    }
    for (const std::string& material : materials) {
        TempFolder scratch;
        DeviceRun run;
        writeText(scratch.file("device.kovra"),
                  "# Kovra <SL>\n" + oneLayer("    Material=\"" + material +
                                              "\"\n    Index.Database=\"Yes\"\n" + DOPED));
        // The load fails, and its message names the material exactly as the file gave it.
        EXPECT_FALSE(run.load(scratch.file("device.kovra"))) << material;
        EXPECT_NE(run.message().find("no index data in the material database for " + material),
                  std::string::npos)
            << run.message();
    }
}

TEST(LoadIndex, AFileNameWithBackslashesIsRead)
{
    TempFolder scratch;
    std::filesystem::create_directories(scratch.file("data"));
    std::string table;
    for (int i = 0; i < 6; ++i) {
        table += std::to_string(0.5 + 0.1 * i) + "\t2.5\t0.2\n";
    }
    writeText(scratch.file("data/cds.nk"), table);
    // The path holds a backslash between the folder and the file name. The reader must treat it as
    // a folder separator to find data/cds.nk.
    std::string windows = scratch.file("data\\cds.nk");
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED + "    Index.File=\"" + windows + "\"\n")));
    EXPECT_EQ(run.layer(0)->getIndexModel(), ekRegion::INDEX_FILE);
    int count = 0;
    // Null pointers are accepted for the first and last wavelength when only the count is wanted.
    ASSERT_TRUE(run.layer(0)->getDataIndex(nullptr, nullptr, &count));
    EXPECT_EQ(count, 6);
}

TEST(LoadContacts, KindFollowsTypeAndBarrier)
{
    struct Case {
        const char* keys;
        bool anodeSchottky;
        bool cathodeSchottky;
    };
    // Case by case: a barrier alone makes both contacts Schottky. The Ohmic word is kept at the
    // anode, while the cathode's is overridden by its 0.5 barrier. A Schottky anode with a 0.005
    // barrier is Ohmic, and a zero barrier is Ohmic.
    const Case cases[] = {
        {"[Anode]\n    Anode.Phi=0.5\n[Cathode]\n    Cathode.Phi=0.5\n", true, true},
        {"[Anode]\n    Anode.Type=\"Ohmic\"\n    Anode.Phi=0.5\n"
         "[Cathode]\n    Cathode.Type=\"Ohmic\"\n    Cathode.Phi=0.5\n",
         false, true},
        {"[Anode]\n    Anode.Type=\"Schottky\"\n    Anode.Phi=0.005\n", false, false},
        {"[Anode]\n    Anode.Phi=0\n", false, false},
    };
    for (const Case& c : cases) {
        TempFolder scratch;
        DeviceRun run;
        ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED) + c.keys)) << c.keys;
        EXPECT_EQ(run.device->getAnode()->isSchottky(), c.anodeSchottky) << c.keys;
        EXPECT_EQ(run.device->getCathode()->isSchottky(), c.cathodeSchottky) << c.keys;
    }
}

TEST(LoadContacts, ValuesMetalTunnelAndNeighbours)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer(DOPED) + "[Layer2]\n    Thickness=2\n" + DOPED +
                             "[Anode]\n    Anode.Rn=1e3\n    Anode.Rp=2e3\n"
                             "    Anode.Material=\"au\"\n    Anode.Tunnel=\"Yes\"\n"
                             "    Anode.Thickness=0.02\n"
                             "[Cathode]\n    Cathode.Index.n=1.8\n"
                             "    Cathode.Index.k=0.2\n    Cathode.Tunnel=\"0\"\n"));
    // The anode sets every value it checks. The cathode sets only its index and tunnel, so its Rn
    // and material show the defaults.
    const ekContact* anode = run.device->getAnode();
    const ekContact* cathode = run.device->getCathode();
    EXPECT_DOUBLE_EQ(anode->getRn(), 1e3);
    EXPECT_DOUBLE_EQ(anode->getRp(), 2e3);
    // The metal name is accepted in lower case and sets the anode's optical index.
    EXPECT_DOUBLE_EQ(anode->getIndexn(), 0.43804);
    EXPECT_DOUBLE_EQ(anode->getIndexk(), 2.295);
    EXPECT_DOUBLE_EQ(anode->getThickness(), 0.02);
    EXPECT_TRUE(anode->isTunnel());
    // The anode's neighbour is the first layer and the cathode's is the last, here Layer2.
    EXPECT_EQ(anode->getLayerAfter(), run.layer(0));
    EXPECT_DOUBLE_EQ(cathode->getRn(), 1e7);
    EXPECT_DOUBLE_EQ(cathode->getIndexn(), 1.8);
    EXPECT_EQ(kov_toUtf8(cathode->getMaterial()), "Cx");
    // Tunnel "0" switches tunnelling off, just as "Yes" switches it on at the anode.
    EXPECT_FALSE(cathode->isTunnel());
    EXPECT_EQ(cathode->getLayerAfter(), run.layer(1));
}

// An explicit boundary condition is a valid choice: set, and said as an
// information in verbose mode only, never as a warning.
TEST(LoadContacts, ABoundaryConditionIsSetAndSaidOnlyInVerboseMode)
{
    // The same file is loaded once quietly and once verbosely. The boundary must be set both
    // times, with only the information lines differing.
    for (const uint8_t output : {uint8_t{0}, nuSigma::OUTPUT_VERBOSE}) {
        TempFolder scratch;
        const std::string log = scratch.file("log.txt");
        DeviceRun run(output, log);
        ASSERT_TRUE(loadBody(run, scratch,
                             oneLayer(DOPED) + "[Anode]\n    Anode.Boundary=\"Dirichlet\"\n"
                                               "[Cathode]\n    Cathode.Boundary=\"neumann\"\n"));
        EXPECT_EQ(run.device->getAnode()->getBoundary(), ekContact::BOUNDARY_DIRICHLET);
        EXPECT_TRUE(run.device->getAnode()->isBoundarySet());
        EXPECT_EQ(run.device->getCathode()->getBoundary(), ekContact::BOUNDARY_NEUMANN);
        EXPECT_TRUE(run.device->getCathode()->isBoundarySet());
        const std::string text = readText(log);
        EXPECT_EQ(text.find("[WARNING]"), std::string::npos) << text;
        const bool verbose = output != 0;
        EXPECT_EQ(text.find("[INFO]    the anode boundary condition is Dirichlet, suitable for a "
                            "nonzero electric field at the contact (at equilibrium)\n") !=
                      std::string::npos,
                  verbose)
            << text;
        EXPECT_EQ(
            text.find("[INFO]    the cathode boundary condition is Neumann, suitable for a "
                      "zero electric field at the contact (at equilibrium)\n") != std::string::npos,
            verbose)
            << text;
        // No error is counted in either mode.
        EXPECT_EQ(run.sigma.err, 0);
    }
}

TEST(LoadVoltage, SourceAndSweepGiveTheBiasType)
{
    struct Case {
        const char* keys;
        uint8_t type;
    };
    // bias type 0x10 needs a complete sweep. No keys, Source "None" or a missing step all leave it
    // at 0, and a sweep without a Source word still counts.
    const Case cases[] = {
        {"", 0},
        {"    Voltage.Start=0\n    Voltage.End=0.8\n    Voltage.Step=0.05\n", 0x10},
        {"    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=0.8\n"
         "    Voltage.Step=0.05\n",
         0x10},
        {"    Voltage.Source=\"None\"\n    Voltage.Start=0\n    Voltage.End=0.8\n"
         "    Voltage.Step=0.05\n",
         0},
        {"    Voltage.Start=0\n    Voltage.End=0.5\n", 0},
        // A step equal to the range, whose difference rounds below it.
        {"    Voltage.Start=-0.5\n    Voltage.End=-0.4\n    Voltage.Step=0.1\n", 0x10},
        {"    Voltage.Start=-1.1\n    Voltage.End=-1.0\n    Voltage.Step=0.1\n", 0x10},
    };
    for (const Case& c : cases) {
        TempFolder scratch;
        DeviceRun run;
        ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED) + "[Voltage]\n" + c.keys)) << c.keys;
        // Each case starts from a new run and scratch folder, so no bias type is carried from one
        // case to the next.
        EXPECT_EQ(run.excitation->biasType, c.type) << c.keys;
    }
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer(DOPED) + "[Voltage]\n    Voltage.Start=-0.2\n"
                                           "    Voltage.End=0.7\n    Voltage.Step=0.1\n"
                                           "    Voltage.Jinf=-5\n    Voltage.Jsup=7\n"));
    // Bounds and current limits are stored as given, the negative current limit included.
    EXPECT_DOUBLE_EQ(run.excitation->Vstart, -0.2);
    EXPECT_DOUBLE_EQ(run.excitation->Vend, 0.7);
    EXPECT_DOUBLE_EQ(run.excitation->Vstep, 0.1);
    EXPECT_DOUBLE_EQ(run.excitation->Jinf, -5);
    EXPECT_DOUBLE_EQ(run.excitation->Jsup, 7);
}

TEST(LoadLight, SourcesGiveTheLightTypeAndRange)
{
    struct Case {
        const char* keys;
        uint8_t type;
        bool qe;
        double start, end, step, flux;
    };
    // With no Light keys the type is 0 and the range defaults to 0.3 to 3.0. A lone wavelength
    // makes a monochromatic light (0x10) whose end is the start plus 0.1. AM1.5 gives 0x40.
    const Case cases[] = {
        {"", 0, false, 0.3, 3.0, 0.01, 1e15},
        {"    Light.Source=\"AM1.5\"\n", 0x40, false, 0.3, 3.0, 0.01, 1e15},
        {"    Light.Wavelength=0.6\n    Light.Flux=1e16\n", 0x10, false, 0.6, 0.7, 0.01, 1e16},
        // Refused values switch the light off and leave the excitation's own.
        {"    Light.Source=\"Mono\"\n    Light.Wavelength=0.05\n    Light.Flux=1e16\n", 0, false,
         0.3, 1.2, 0.01, 1e17},
        // A quantum-efficiency sweep takes its flux into 1e15 to 1e22.
        {"    Light.Source=\"Sweep\"\n    Light.Start=0.4\n    Light.End=0.8\n"
         "    Light.Step=0.02\n    Light.Flux=1e14\n",
         0x11, true, 0.4, 0.8, 0.02, 1e15},
        {"    Light.Source=\"None\"\n    Light.Wavelength=0.5\n    Light.Flux=1e16\n", 0, false,
         0.5, 0.6, 0.01, 1e16},
    };
    for (const Case& c : cases) {
        TempFolder scratch;
        DeviceRun run;
        // Every case includes the voltage sweep, so the light always has a sweep to be simulated
        // along.
        ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED) + SWEEP + "[Light]\n" + c.keys))
            << c.keys;
        const ekExcitation& e = *run.excitation;
        EXPECT_EQ(e.lightType, c.type) << c.keys;
        EXPECT_EQ(e.qeSweep, c.qe) << c.keys;
        EXPECT_NEAR(e.Wstart, c.start, 1e-12) << c.keys;
        EXPECT_NEAR(e.Wend, c.end, 1e-12) << c.keys;
        EXPECT_NEAR(e.Wstep, c.step, 1e-12) << c.keys;
        // The flux is checked in two entries of the excitation's flux array, which must both hold
        // it.
        EXPECT_DOUBLE_EQ(e.flux[0], c.flux) << c.keys;
        EXPECT_DOUBLE_EQ(e.flux[2], c.flux) << c.keys;
    }
}

TEST(LoadNumeric, SolverNamesAndDefaults)
{
    struct Case {
        const char* keys;
        uint8_t solver;
    };
    // Names match in any case. Each name gives its own solver code, and no key gives 0x81.
    for (const Case& c : {Case{"", 0x81}, Case{"    Numeric.InnermostSolver=\"gmres\"\n", 0x51},
                          Case{"    Numeric.InnermostSolver=\"BiCGStabL\"\n", 0x31},
                          Case{"    Numeric.InnermostSolver=\"bicrstab\"\n", 0x91}}) {
        TempFolder scratch;
        DeviceRun run;
        ASSERT_TRUE(loadBody(run, scratch, oneLayer(DOPED) + "[Numeric]\n" + c.keys)) << c.keys;
        EXPECT_EQ(run.param.solver, c.solver) << c.keys;
    }
}

TEST(LoadNumeric, PointsAreClampedAndWordsSetTheSettings)
{
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(loadBody(run, scratch,
                         oneLayer(DOPED) + "[Numeric]\n    Numeric.Points=10\n"
                                           "    Numeric.Mesh=\"Uniform\"\n"
                                           "    Numeric.Method=\"Gummel\"\n"
                                           "    Numeric.Tol=1e-5\n    Numeric.Damp=20\n"
                                           "    Numeric.SaveFull=\"Y\"\n"
                                           "    Numeric.Verbose=\"yes\"\n"));
    // 10 points are raised to the least, 50, and the second load shows 30000 cut to the most,
    // 20000.
    EXPECT_EQ(run.param.points, 50);
    EXPECT_EQ(run.param.mesh, nuParam::MESH_UNIFORM);
    EXPECT_EQ(run.param.method, nuParam::METHOD_GUMMEL);
    EXPECT_DOUBLE_EQ(run.param.reltol, 1e-5);
    EXPECT_DOUBLE_EQ(run.param.damp, 20);
    EXPECT_TRUE(run.sigma.saveFull);
    // Numeric.Verbose "yes" sets the output type to 0x11, and "N" sets it back to 0 below.
    EXPECT_EQ(run.sigma.outputType, 0x11);
    // No initial-guess file is named, so the name stays empty.
    EXPECT_STREQ(run.simulator->getInitialGuessFilename(), L"");

    // This run reuses the scratch folder, and loadBody overwrites the earlier device file.
    DeviceRun high;
    ASSERT_TRUE(loadBody(high, scratch,
                         oneLayer(DOPED) + "[Numeric]\n    Numeric.Points=30000\n"
                                           "    Numeric.Mesh=\"Layer\"\n"
                                           "    Numeric.Verbose=\"N\"\n"));
    EXPECT_EQ(high.param.points, 20000);
    EXPECT_EQ(high.param.mesh, nuParam::MESH_LAYER);
    EXPECT_EQ(high.sigma.outputType, 0);
}

// The save-full warning follows the verbose setting of the file.
TEST(LoadNumeric, SaveFullWarnsOnlyWhenVerbose)
{
    // Each word gets its own scratch folder and log, so the log read belongs to that load only.
    for (const char* verbose : {"Yes", "No"}) {
        TempFolder scratch;
        const std::string log = scratch.file("log.txt");
        DeviceRun run(0, log);
        ASSERT_TRUE(loadBody(run, scratch,
                             oneLayer(DOPED) + "[Numeric]\n    Numeric.Verbose=\"" + verbose +
                                 "\"\n    Numeric.SaveFull=\"Yes\"\n"));
        const bool warned =
            readText(log).find("[WARNING] setting Numeric.SaveFull to 'Yes'") != std::string::npos;
        EXPECT_EQ(warned, std::string(verbose) == "Yes");
        // The warning is not counted as an error.
        EXPECT_EQ(run.sigma.err, 0);
    }
}

TEST(LoadCommand, OutputFolderDateAndPlot)
{
    TempFolder scratch;
    // The results folder is made before the load, so this case checks an existing folder and not
    // one the reader creates.
    std::filesystem::create_directory(scratch.file("results"));
    DeviceRun here;
    ASSERT_TRUE(loadBody(here, scratch,
                         oneLayer(DOPED) + "[Command]\n    Command.OutDir=\".\"\n"
                                           "    Command.OutDirDate=\"Yes\"\n"
                                           "    Command.Plot=\"Y\"\n"));
    // "." resolves to the device file's folder and ends in a separator. An absolute name, below,
    // is kept exactly as written.
    EXPECT_EQ(kov_toUtf8(here.param.outDir), scratch.folder().string() + "/");
    EXPECT_TRUE(here.param.outDirDate);
    EXPECT_TRUE(here.param.plot);

    DeviceRun named;
    ASSERT_TRUE(loadBody(named, scratch,
                         oneLayer(DOPED) + "[Command]\n    Command.OutDir=\"" +
                             scratch.file("results") +
                             "\"\n"
                             "    Command.Plot=\"No\"\n"));
    EXPECT_EQ(kov_toUtf8(named.param.outDir), scratch.file("results"));
    EXPECT_FALSE(named.param.plot);

    // A missing folder is made where the file says, never replaced by
    // another; a relative one lies beside the device file.
    DeviceRun missing;
    ASSERT_TRUE(loadBody(
        missing, scratch,
        oneLayer(DOPED) + "[Command]\n    Command.OutDir=\"" + scratch.file("nowhere") + "\"\n"));
    EXPECT_EQ(kov_toUtf8(missing.param.outDir), scratch.file("nowhere"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("nowhere")));

    DeviceRun relative;
    ASSERT_TRUE(loadBody(relative, scratch,
                         oneLayer(DOPED) + "[Command]\n    Command.OutDir=\"out/jv\"\n"));
    EXPECT_EQ(kov_toUtf8(relative.param.outDir), scratch.file("out/jv"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("out/jv")));

    // A backslash separates folders here as in every other file name of the
    // file: the folder made is the one the run then finds, not one named a\b.
    DeviceRun windows;
    ASSERT_TRUE(
        loadBody(windows, scratch, oneLayer(DOPED) + "[Command]\n    Command.OutDir=\"a\\b\"\n"))
        << windows.message();
    // The folder made is a/b under the scratch folder, and no file or folder is named with a
    // literal backslash.
    EXPECT_EQ(kov_toUtf8(windows.param.outDir), scratch.file("a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("a/b")));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("a\\b")));
}

// A device file given by its bare name lies in the current folder, and so
// does a relative output folder it names, however short its name: the
// rule on the length of a folder's name is one on the folder, not on the
// few characters the user wrote.
TEST(LoadCommand, AShortRelativeOutputFolderOfADeviceGivenByItsBareNameIsMadeThere)
{
    TempFolder scratch;
    // The current folder is the scratch folder for the test and is put
    // back however the test ends.
    struct Here {
        // The current folder is saved in the object's constructor and restored by its destructor.
        // An ASSERT that returns early still restores it for the tests that follow.
        std::filesystem::path before = std::filesystem::current_path();
        explicit Here(const std::string& folder) { std::filesystem::current_path(folder); }
        ~Here() { std::filesystem::current_path(before); }
    } here(scratch.file(""));
    // The names cover one and two letters, a nested folder, a longer name and a name starting with
    // "./".
    for (const std::string& folder : {std::string("g"), std::string("gg"), std::string("g/h"),
                                      std::string("out"), std::string("./o")}) {
        SCOPED_TRACE(folder);
        DeviceRun run;
        writeText(scratch.file("device.kovra"), "# Kovra <SL>\n" + oneLayer(DOPED) +
                                                    "[Command]\n    Command.OutDir=\"" + folder +
                                                    "\"\n");
        // The device file is given by its bare name, so both it and its output folder are relative
        // to the current folder.
        EXPECT_TRUE(run.load("device.kovra")) << run.message();
        const std::filesystem::path made = std::filesystem::path(scratch.file("")) / folder;
        ASSERT_TRUE(std::filesystem::is_directory(made));
        // equivalent compares the folders themselves. A stored name with "./" or a trailing
        // separator still matches the folder made.
        EXPECT_TRUE(std::filesystem::equivalent(kov_toUtf8(run.param.outDir), made));
    }
}

// A folder no run may fill is refused with its line and never made: the
// root (which exists, so nothing would be made there in any case) and a
// name of more than 990 characters (which would be made).
// An output folder named by bytes no character encoding holds is a name
// like any other: judged, made or refused, never an exception.
TEST(LoadCommand, AnOutputFolderOfBytesNoEncodingHoldsIsJudgedLikeAnyName)
{
    for (const char* name : {"\xff", "a\xfe\xff", "/\xff/..", "\xed\xb2\x80"}) {
        TempFolder scratch;
        DeviceRun run;
        writeText(scratch.file("device.kovra"), "# Kovra <SL>\n" + oneLayer(DOPED) +
                                                    "[Command]\n    Command.OutDir=\"" +
                                                    std::string(name) + "\"\n");
        // Only that the load does not throw is checked. Whether the name is accepted or refused is
        // left open for each of these names.
        EXPECT_NO_THROW(run.load(scratch.file("device.kovra"))) << run.message();
    }
}

TEST(LoadCommand, AnOutputFolderNoRunMayFillIsRefusedAndNeverMade)
{
    TempFolder scratch;
    // Relative to the device file's folder, the name ends past 990
    // characters, its line within the reader's line size.
    const size_t length = 995 - scratch.file("").size();
    const std::string tooLong = "deep/" + std::string(length - 5, 'd');
    // Both "/" and "//" name the root.
    for (const std::string& folder : {std::string("/"), std::string("//"), tooLong}) {
        // Only the first 8 characters go into the trace, to keep the long name out of failure
        // output.
        SCOPED_TRACE(folder.substr(0, 8));
        DeviceRun run;
        const std::string path = scratch.file("device.kovra");
        writeText(path, "# Kovra <SL>\n" + oneLayer(DOPED) + "[Command]\n    Command.OutDir=\"" +
                            folder + "\"\n");
        EXPECT_FALSE(run.load(path));
        const std::string message =
            "[ERROR]   invalid output directory at line 7: Command.OutDir = \"" + folder +
            "\" (the root folder and names of more than 990 characters are refused)\n";
        // The status line holds 1024 characters: the long name's is cut.
        EXPECT_EQ(run.message(), message.substr(0, run.message().size()));
        // The message must reach at least 1000 characters, or all of its length if it is shorter,
        // so a status line cut too early still fails.
        EXPECT_GE(run.message().size(), std::min<size_t>(message.size(), 1000));
        EXPECT_EQ(run.line, 6);
    }
    // The long name starts with "deep/", and that folder must not exist. The refusal therefore
    // comes before any folder is made, even the first one.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("deep")));
}
