// The defaults of the device-file reference (docs/device-file.md) against
// what a run takes for a file without the key: a number or a word is the
// value the loaded device, excitation or settings hold; "material" is a
// value that differs between materials (a value every material shares is
// stated as that value); a default in words is checked by what it says.
// Every row is read, so a row added to the reference is checked too.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "inputTestSupport.h"
#include "referenceRows.h"

using namespace inputtest;

namespace {

// A value as the reference writes it: a number, or a word compared without
// regard to case, the words of yes and no each standing for one value.
struct Held {
    bool word = false;
    double number = 0.0;
    std::string text;

    static Held of(double value) { return {false, value, ""}; }
    static Held of(const std::string& value)
    {
        std::string lower;
        for (char c : value) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        for (const char* no : {"no", "none", "n", "off", "0"}) {
            if (lower == no) {
                return {true, 0.0, "no"};
            }
        }
        for (const char* yes : {"yes", "y", "on", "1"}) {
            if (lower == yes) {
                return {true, 0.0, "yes"};
            }
        }
        return {true, 0.0, lower};
    }
    static Held of(const wchar_t* value) { return of(value != nullptr ? kov_toUtf8(value) : ""); }
    static Held of(bool yes) { return of(std::string(yes ? "yes" : "no")); }

    bool operator==(const Held& other) const
    {
        if (word != other.word) {
            return false;
        }
        return word ? text == other.text
                    : std::fabs(number - other.number) <= 1e-12 * std::fabs(other.number);
    }
    bool operator<(const Held& other) const
    {
        return word != other.word ? word < other.word
                                  : (word ? text < other.text : number < other.number);
    }
};

std::ostream& operator<<(std::ostream& out, const Held& held)
{
    return held.word ? out << held.text : out << held.number;
}

// The key with "Trap1." to "Trap5." read as "Trap#.", and a contact's key
// without its contact's name.
std::string generalKey(const std::string& key)
{
    static const std::regex trap(R"(^Trap[1-5]\.)");
    static const std::regex contact(R"(^(Anode|Cathode)\.)");
    return std::regex_replace(std::regex_replace(key, trap, "Trap#."), contact, "");
}

using LayerValue = std::function<Held(const ekLayer&)>;
using ContactValue = std::function<Held(const ekContact&)>;
using RunValue = std::function<Held(const DeviceRun&)>;

const ekLevel& firstTrap(const ekLayer& l) { return *l.getTrap(0); }

// What a layer holds for each key, as the file writes it (the file's
// piezoelectric and polarisation numbers are 1e4 times the layer's).
const std::map<std::string, LayerValue> LAYER_VALUES = {
    {"Material", [](const ekLayer& l) { return Held::of(l.getMaterial()); }},
    {"Composition.x", [](const ekLayer& l) { return Held::of(l.getCompositionX()); }},
    {"Composition.y", [](const ekLayer& l) { return Held::of(l.getCompositionY()); }},
    {"Mesh.Points", [](const ekLayer& l) { return Held::of(double(l.getMeshPoints())); }},
    {"Bandgap", [](const ekLayer& l) { return Held::of(l.getBandgap()); }},
    {"BandgapType",
     [](const ekLayer& l) { return Held::of(std::string(l.isDirect() ? "Direct" : "Indirect")); }},
    {"Bandgap.Bowing", [](const ekLayer& l) { return Held::of(l.getBandgapBowing()); }},
    {"Affinity", [](const ekLayer& l) { return Held::of(l.getAffinity()); }},
    {"Affinity.Bowing", [](const ekLayer& l) { return Held::of(l.getAffinityBowing()); }},
    {"Permittivity", [](const ekLayer& l) { return Held::of(l.getEps()); }},
    {"NC", [](const ekLayer& l) { return Held::of(l.getNC()); }},
    {"NV", [](const ekLayer& l) { return Held::of(l.getNV()); }},
    {"Eso", [](const ekLayer& l) { return Held::of(l.getEso()); }},
    {"Me", [](const ekLayer& l) { return Held::of(l.getMe()); }},
    {"Mhh", [](const ekLayer& l) { return Held::of(l.getMhh()); }},
    {"Mlh", [](const ekLayer& l) { return Held::of(l.getMlh()); }},
    {"Msh", [](const ekLayer& l) { return Held::of(l.getMsh()); }},
    {"Mobility.N", [](const ekLayer& l) { return Held::of(l.getMobn()); }},
    {"Mobility.P", [](const ekLayer& l) { return Held::of(l.getMobp()); }},
    {"Taun", [](const ekLayer& l) { return Held::of(l.getTaun()); }},
    {"Taup", [](const ekLayer& l) { return Held::of(l.getTaup()); }},
    {"Beta", [](const ekLayer& l) { return Held::of(l.getBeta()); }},
    {"Cn", [](const ekLayer& l) { return Held::of(l.getCn()); }},
    {"Cp", [](const ekLayer& l) { return Held::of(l.getCp()); }},
    {"Dopant.Type",
     [](const ekLayer& l) {
         const uint8_t type = l.getDopant()->getType();
         return Held::of(std::string(type == ekLevel::TYPE_DONOR      ? "Donor"
                                     : type == ekLevel::TYPE_ACCEPTOR ? "Acceptor"
                                                                      : "Intrinsic"));
     }},
    {"Dopant.Nr", [](const ekLayer& l) { return Held::of(l.getDopant()->getNr()); }},
    {"Dopant.E", [](const ekLayer& l) { return Held::of(l.getDopant()->getE()); }},
    {"Dopant.F", [](const ekLayer& l) { return Held::of(l.getDopant()->getF()); }},
    {"Dopant.W", [](const ekLayer& l) { return Held::of(l.getDopant()->getW()); }},
    {"Dopant.Taun", [](const ekLayer& l) { return Held::of(l.getDopant()->getTn()); }},
    {"Dopant.Taup", [](const ekLayer& l) { return Held::of(l.getDopant()->getTp()); }},
    {"Trap#.F", [](const ekLayer& l) { return Held::of(firstTrap(l).getF()); }},
    {"Trap#.W", [](const ekLayer& l) { return Held::of(firstTrap(l).getW()); }},
    {"Trap.Count", [](const ekLayer& l) { return Held::of(double(l.getTrapCount())); }},
    {"Urbach.Enable", [](const ekLayer& l) { return Held::of(l.isUrbach()); }},
    {"Urbach.EA", [](const ekLayer& l) { return Held::of(l.getUrbachEA()); }},
    {"Urbach.ED", [](const ekLayer& l) { return Held::of(l.getUrbachED()); }},
    {"Urbach.GA", [](const ekLayer& l) { return Held::of(l.getUrbachGA()); }},
    {"Urbach.GD", [](const ekLayer& l) { return Held::of(l.getUrbachGD()); }},
    {"Urbach.TaunA", [](const ekLayer& l) { return Held::of(l.getUrbachTaunA()); }},
    {"Urbach.TaupA", [](const ekLayer& l) { return Held::of(l.getUrbachTaupA()); }},
    {"Urbach.TaunD", [](const ekLayer& l) { return Held::of(l.getUrbachTaunD()); }},
    {"Urbach.TaupD", [](const ekLayer& l) { return Held::of(l.getUrbachTaupD()); }},
    {"Index.n", [](const ekLayer& l) { return Held::of(l.getIndexn()); }},
    {"Index.k", [](const ekLayer& l) { return Held::of(l.getIndexk()); }},
    {"Index.Database",
     [](const ekLayer& l) { return Held::of(l.getIndexModel() == ekRegion::INDEX_DATABASE); }},
    {"Lattice.Type",
     [](const ekLayer& l) {
         return Held::of(
             std::string(l.getLatticeType() == ekLayer::LATTICE_WURTZITE ? "Wurtzite" : "None"));
     }},
    {"Lattice.a", [](const ekLayer& l) { return Held::of(l.getLatticeA()); }},
    {"Lattice.b", [](const ekLayer& l) { return Held::of(l.getLatticeB()); }},
    {"Lattice.c", [](const ekLayer& l) { return Held::of(l.getLatticeC()); }},
    {"Lattice.e31", [](const ekLayer& l) { return Held::of(l.getLatticeE31() * 1e4); }},
    {"Lattice.e33", [](const ekLayer& l) { return Held::of(l.getLatticeE33() * 1e4); }},
    {"Lattice.c11", [](const ekLayer& l) { return Held::of(l.getLatticeC11()); }},
    {"Lattice.c12", [](const ekLayer& l) { return Held::of(l.getLatticeC12()); }},
    {"Lattice.c13", [](const ekLayer& l) { return Held::of(l.getLatticeC13()); }},
    {"Lattice.c33", [](const ekLayer& l) { return Held::of(l.getLatticeC33()); }},
    {"Lattice.Psp", [](const ekLayer& l) { return Held::of(l.getPsp() * 1e4); }},
    {"Therm.C", [](const ekLayer& l) { return Held::of(l.getThermc()); }},
    {"Therm.Heat", [](const ekLayer& l) { return Held::of(l.getHeat()); }},
};

const std::map<std::string, ContactValue> CONTACT_VALUES = {
    {"Type",
     [](const ekContact& c) {
         return Held::of(std::string(c.isSchottky() ? "Schottky" : "Ohmic"));
     }},
    {"Phi", [](const ekContact& c) { return Held::of(c.getPhi()); }},
    {"Rn", [](const ekContact& c) { return Held::of(c.getRn()); }},
    {"Rp", [](const ekContact& c) { return Held::of(c.getRp()); }},
    {"Tunnel", [](const ekContact& c) { return Held::of(c.isTunnel()); }},
    {"Boundary",
     [](const ekContact& c) {
         return Held::of(std::string(c.getBoundary() == ekContact::BOUNDARY_DIRICHLET ? "Dirichlet"
                                                                                      : "Neumann"));
     }},
    {"Material", [](const ekContact& c) { return Held::of(c.getMaterial()); }},
    {"Thickness", [](const ekContact& c) { return Held::of(c.getThickness()); }},
    {"Index.n", [](const ekContact& c) { return Held::of(c.getIndexn()); }},
    {"Index.k", [](const ekContact& c) { return Held::of(c.getIndexk()); }},
};

const std::map<std::string, RunValue> RUN_VALUES = {
    {"Temperature", [](const DeviceRun& r) { return Held::of(r.device->getT()); }},
    {"Polarization.Scale",
     [](const DeviceRun& r) { return Held::of(r.device->getPolarizationScale()); }},
    {"Voltage.Jinf", [](const DeviceRun& r) { return Held::of(r.excitation->Jinf); }},
    {"Voltage.Jsup", [](const DeviceRun& r) { return Held::of(r.excitation->Jsup); }},
    {"Numeric.Method",
     [](const DeviceRun& r) {
         return Held::of(
             std::string(r.param.method == nuParam::METHOD_NEWTON ? "Newton" : "Gummel"));
     }},
    {"Numeric.InnermostSolver",
     [](const DeviceRun& r) {
         return Held::of(nuParam::iterativeSolverName(r.param.solver & nuParam::SOLVER_MASK));
     }},
    {"Numeric.Tol", [](const DeviceRun& r) { return Held::of(r.param.reltol); }},
    {"Numeric.Damp", [](const DeviceRun& r) { return Held::of(r.param.damp); }},
    {"Numeric.Mesh",
     [](const DeviceRun& r) {
         return Held::of(std::string((r.param.mesh & nuParam::MESH_LAYER) ? "Layer" : "Uniform"));
     }},
    {"Numeric.SaveFull", [](const DeviceRun& r) { return Held::of(r.sigma.saveFull); }},
    {"Command.OutDirDate", [](const DeviceRun& r) { return Held::of(r.param.outDirDate); }},
    {"Command.Plot", [](const DeviceRun& r) { return Held::of(r.param.plot); }},
};

// Defaults in words, each with its check on loads of files without the
// key (RunValueOf gives such loads); a default that only a whole run shows
// is checked there (engine/simulator/tests/guide_defaults_test.cpp).
const std::set<std::string> WHOLE_RUN_DEFAULTS = {"Device Name", "Numeric Numeric.Points",
                                                  "Command Command.OutDir"};

const std::string TRAP = "    Trap1.Type=\"Acceptor\"\n    Trap1.N=1e12\n    Trap1.Nr=1e19\n"
                         "    Trap1.E=0.1\n    Trap1.Taun=1e-8\n    Trap1.Taup=1e-8\n";

// A run of a file with body, loaded: the first layer, contacts and settings.
struct Loaded {
    TempFolder scratch;
    DeviceRun run;
    bool ok;

    explicit Loaded(const std::string& body, uint8_t outputType = 0)
        : run(outputType), ok(run.load(deviceFile(scratch, body)))
    {
    }
};

// Every material a layer can be: the built-in ones and those the
// reference's Material row says the database adds.
std::vector<std::string> materials(const std::vector<KeyRow>& rows)
{
    std::vector<std::string> names;
    for (int i = 0; i < ekLayer::MATERIAL_COUNT; ++i) {
        names.push_back(kov_toUtf8(ekLayer::MATERIAL[i]));
    }
    for (const KeyRow& row : rows) {
        std::smatch match;
        const std::string& meaning = row.row["meaning"];
        if (row.section == "Layer1" && row.keys == std::vector<std::string>{"Material"} &&
            std::regex_search(meaning, match, std::regex(R"(it adds ([^)]+)\))"))) {
            const std::regex name(R"([A-Za-z0-9-]+)");
            const std::string list = match[1];
            for (auto it = std::sregex_iterator(list.begin(), list.end(), name);
                 it != std::sregex_iterator(); ++it) {
                if (it->str() != "and") {
                    names.push_back(it->str());
                }
            }
        }
    }
    return names;
}

bool isAlloy(const std::string& material)
{
    nuSigma sigma;
    sigma.reset();
    const ekLayer probe(&sigma, kov_toWide(material).c_str(), L"probe");
    return probe.isAlloy();
}

// The default cell as a value: a number, or a word (in backticks or not).
std::optional<Held> statedValue(const std::string& cell)
{
    static const std::regex number(R"(^-?[0-9.]+(?:e[-+]?[0-9]+)?$)");
    static const std::regex word(R"(^`?([A-Za-z][A-Za-z0-9.]*)`?$)");
    std::smatch match;
    if (std::regex_match(cell, number)) {
        return Held::of(std::stod(cell));
    }
    if (std::regex_match(cell, match, word)) {
        return Held::of(std::string(match[1]));
    }
    return std::nullopt;
}

// The value a file without the key gives a key of a section: a load of one
// layer of the material (none: the file names none), a trap beside it for
// a trap's keys.
std::optional<Held> valueOf(const std::string& section, const std::string& key,
                            const std::string& material)
{
    const std::string general = generalKey(key);
    const bool trapKey = general.rfind("Trap#.", 0) == 0;
    // Each file is loaded once.
    static std::map<std::pair<std::string, bool>, std::unique_ptr<Loaded>> loads;
    std::unique_ptr<Loaded>& load = loads[{material, trapKey}];
    if (load == nullptr) {
        const std::string named = material.empty() ? "" : "    Material=\"" + material + "\"\n";
        load = std::make_unique<Loaded>(
            "[Layer1]\n" + named + "    Thickness=1\n    Dopant.N=1e16\n" + (trapKey ? TRAP : ""));
    }
    const Loaded& loaded = *load;
    EXPECT_TRUE(loaded.ok) << material << ": " << loaded.run.message();
    if (!loaded.ok) {
        return std::nullopt;
    }
    if (section == "Layer1") {
        const auto found = LAYER_VALUES.find(general);
        return found == LAYER_VALUES.end() ? std::nullopt
                                           : std::optional(found->second(*loaded.run.layer(0)));
    }
    if (section == "Anode" || section == "Cathode") {
        const auto found = CONTACT_VALUES.find(general);
        const ekContact* contact =
            section == "Anode" ? loaded.run.device->getAnode() : loaded.run.device->getCathode();
        return found == CONTACT_VALUES.end() ? std::nullopt
                                             : std::optional(found->second(*contact));
    }
    const auto found = RUN_VALUES.find(key);
    return found == RUN_VALUES.end() ? std::nullopt : std::optional(found->second(loaded.run));
}

}  // namespace

// A default stated as a value is what the run holds without the key: in
// every material that is no alloy, for a layer key (an alloy mixes its end
// members'); "material" differs between materials.
TEST(InputReference, DefaultsAreWhatARunTakes)
{
    const std::vector<KeyRow> rows = referenceRows();
    const std::vector<std::string> names = materials(rows);
    ASSERT_EQ(names.size(), 35u);
    std::vector<std::string> plain;  // the materials that are no alloy
    std::copy_if(names.begin(), names.end(), std::back_inserter(plain),
                 [](const std::string& name) { return !isAlloy(name); });
    ASSERT_EQ(plain.size(), 29u);
    int checked = 0;
    for (const KeyRow& row : rows) {
        const std::string& cell = row.row["default"];
        for (const std::string& key : row.keys) {
            SCOPED_TRACE("[" + row.section + "] " + key + ", line " + std::to_string(row.row.line) +
                         ": default " + cell);
            if (cell.empty() || cell.rfind("none", 0) == 0 || cell == "required") {
                continue;  // no value without the file (required: RequiredKeysAreRefused...)
            }
            if (WHOLE_RUN_DEFAULTS.count(row.section + " " + key) != 0) {
                continue;
            }
            const bool layer = row.section == "Layer1";
            if (cell == "material") {
                ASSERT_TRUE(layer);
                std::set<Held> values;
                for (const std::string& material : names) {
                    const auto value = valueOf(row.section, key, material);
                    ASSERT_TRUE(value) << "no value known for the key";
                    values.insert(*value);
                }
                EXPECT_GE(values.size(), 2u) << "every material has " << *values.begin();
                ++checked;
                continue;
            }
            const auto stated = statedValue(cell);
            if (!stated) {
                // The boundary's default is chosen at equilibrium
                // (BoundaryDefault.IsDirichletBesideTrapsElseNeumann).
                EXPECT_TRUE(key == "Voltage.Source" || key == "Numeric.Verbose" ||
                            key == "Anode.Boundary" || key == "Cathode.Boundary")
                    << "a default in words that no test checks";
                continue;
            }
            // A key of the layer in every material that is no alloy; the
            // material itself and the other sections' keys once.
            const bool each = layer && key != "Material";
            for (const std::string& material : each ? plain : std::vector<std::string>{""}) {
                const auto value = valueOf(row.section, key, material);
                ASSERT_TRUE(value) << "no value known for the key";
                EXPECT_EQ(*value, *stated) << material;
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 95);
}

// The two defaults in words a load shows: a sweep when its start, end and
// step are given without a source, and the output the driver asked for when
// the file says nothing of it.
TEST(InputReference, DefaultsInWordsHold)
{
    const auto rows = referenceRows();
    auto defaultOf = [&](const std::string& key) {
        for (const KeyRow& row : rows) {
            if (row.keys == std::vector<std::string>{key}) {
                return row.row["default"];
            }
        }
        return std::string();
    };
    ASSERT_EQ(defaultOf("Voltage.Source"), "sweep when start, end and step are given");
    const Loaded sweep(LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n"
                               "    Voltage.Step=0.1\n");
    ASSERT_TRUE(sweep.ok) << sweep.run.message();
    EXPECT_TRUE(sweep.run.excitation->biasType & ekExcitation::BIAS_SWEEP);
    const Loaded partial(LAYER + "[Voltage]\n    Voltage.Start=0\n    Voltage.End=0.5\n");
    ASSERT_TRUE(partial.ok) << partial.run.message();
    EXPECT_FALSE(partial.run.excitation->isBiasOn());

    ASSERT_EQ(defaultOf("Numeric.Verbose"), "as the driver's `-verbose`");
    for (const uint8_t output : {uint8_t(0), nuSigma::OUTPUT_VERBOSE}) {
        const Loaded loaded(LAYER, output);
        ASSERT_TRUE(loaded.ok) << loaded.run.message();
        EXPECT_EQ(loaded.run.sigma.isVerbose(), output == nuSigma::OUTPUT_VERBOSE);
    }
}
