// Every number of a layer section means what the reference says in the unit
// it names. The unit is taken from docs/device-file.md and converted to the
// unit the layer keeps the value in by the test's own factors, never by the
// key table the reader uses: a layer of each built-in material that restates
// all of its material's own values in the documented units must load as the
// very same layer. A factor wrong in the reader, the table or the reference
// (the polarisation constants are C/m2 in the file and C/cm2 in the layer)
// shows here as a changed value.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <algorithm>

#include "ekLayer.h"
#include "inputTestSupport.h"
#include "kovKeyLimits.h"
#include "referenceRows.h"

using namespace inputtest;

namespace {

// A value as the layer keeps it, and the unit it keeps it in.
struct Stored {
    std::function<double(const ekLayer&)> get;
    std::string unit;
};

// Every layer key that restates a value of the material.
const std::map<std::string, Stored>& storedValues()
{
    static const std::map<std::string, Stored> values = {
        {"Thickness", {[](const ekLayer& l) { return l.getThickness(); }, "um"}},
        {"Bandgap", {[](const ekLayer& l) { return l.getBandgap(); }, "eV"}},
        {"Affinity", {[](const ekLayer& l) { return l.getAffinity(); }, "eV"}},
        {"Permittivity", {[](const ekLayer& l) { return l.getEps(); }, "-"}},
        {"NC", {[](const ekLayer& l) { return l.getNC(); }, "1/cm3"}},
        {"NV", {[](const ekLayer& l) { return l.getNV(); }, "1/cm3"}},
        {"Beta", {[](const ekLayer& l) { return l.getBeta(); }, "cm3/s"}},
        {"Cn", {[](const ekLayer& l) { return l.getCn(); }, "cm6/s"}},
        {"Cp", {[](const ekLayer& l) { return l.getCp(); }, "cm6/s"}},
        {"Taun", {[](const ekLayer& l) { return l.getTaun(); }, "s"}},
        {"Taup", {[](const ekLayer& l) { return l.getTaup(); }, "s"}},
        {"Mobility.N", {[](const ekLayer& l) { return l.getMobn(); }, "cm2/Vs"}},
        {"Mobility.P", {[](const ekLayer& l) { return l.getMobp(); }, "cm2/Vs"}},
        {"Lattice.a", {[](const ekLayer& l) { return l.getLatticeA(); }, "nm"}},
        {"Lattice.c13", {[](const ekLayer& l) { return l.getLatticeC13(); }, "GPa"}},
        {"Lattice.c33", {[](const ekLayer& l) { return l.getLatticeC33(); }, "GPa"}},
        // The material database's unit.
        {"Lattice.e31", {[](const ekLayer& l) { return l.getLatticeE31(); }, "C/cm2"}},
        {"Lattice.e33", {[](const ekLayer& l) { return l.getLatticeE33(); }, "C/cm2"}},
        {"Lattice.Psp", {[](const ekLayer& l) { return l.getPsp(); }, "C/cm2"}},
        {"Urbach.EA", {[](const ekLayer& l) { return l.getUrbachEA(); }, "eV"}},
        {"Urbach.ED", {[](const ekLayer& l) { return l.getUrbachED(); }, "eV"}},
        {"Urbach.GA", {[](const ekLayer& l) { return l.getUrbachGA(); }, "1/cm3/eV"}},
        {"Urbach.GD", {[](const ekLayer& l) { return l.getUrbachGD(); }, "1/cm3/eV"}},
        {"Urbach.TaunA", {[](const ekLayer& l) { return l.getUrbachTaunA(); }, "s"}},
        {"Urbach.TaupA", {[](const ekLayer& l) { return l.getUrbachTaupA(); }, "s"}},
        {"Urbach.TaunD", {[](const ekLayer& l) { return l.getUrbachTaunD(); }, "s"}},
        {"Urbach.TaupD", {[](const ekLayer& l) { return l.getUrbachTaupD(); }, "s"}},
        {"Index.n", {[](const ekLayer& l) { return l.getIndexn(); }, "-"}},
        {"Index.k", {[](const ekLayer& l) { return l.getIndexk(); }, "-"}},
    };
    return values;
}

// Layer keys with a range that restate no material value, and why.
const std::map<std::string, const char*> NOT_MATERIAL = {
    {"Composition.x", "the layer's own choice"},
    {"Bandgap.Bowing", "an alloy's own"},
    {"Affinity.Bowing", "an alloy's own"},
    {"BandgapType", "a word"},
    {"Eso", "not read"},
    {"Me", "not read"},
    {"Mhh", "not read"},
    {"Mlh", "not read"},
    {"Msh", "not read"},
    {"Dopant.N", "the dopant's"},
    {"Dopant.Nr", "the dopant's"},
    {"Dopant.E", "the dopant's"},
    {"Dopant.F", "the dopant's"},
    {"Dopant.W", "the dopant's"},
    {"Dopant.Taun", "the dopant's"},
    {"Dopant.Taup", "the dopant's"},
    {"Trap#.N", "a trap's"},
    {"Trap#.Nr", "a trap's"},
    {"Trap#.E", "a trap's"},
    {"Trap#.F", "a trap's"},
    {"Trap#.W", "a trap's"},
    {"Trap#.Taun", "a trap's"},
    {"Trap#.Taup", "a trap's"},
    {"Trap.Count", "a count"},
    {"Mesh.Points", "a count"},
};

// How many of the layer's unit one of the documented unit is.
double conversion(const std::string& documented, const std::string& stored)
{
    if (documented == stored) {
        return 1.0;
    }
    // 1 C/m2 = 1 C / 1e4 cm2.
    if (documented == "C/m2" && stored == "C/cm2") {
        return 1e-4;
    }
    ADD_FAILURE() << "no conversion from " << documented << " to " << stored;
    return NAN;
}

// The unit the reference gives each layer key.
std::map<std::string, std::string> documentedUnits()
{
    std::map<std::string, std::string> units;
    for (const KeyRow& row : referenceRows()) {
        if (row.section != "Layer1") {
            continue;
        }
        for (const std::string& key : row.keys) {
            units[key] = row.row["unit"];
        }
    }
    return units;
}

std::string exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class KeyUnitsTest : public testing::TestWithParam<std::string> {};

TEST(KeyUnits, EveryLayerKeyWithARangeIsAMaterialValueOrSaysWhyNot)
{
    for (const KovKeyLimit& limit : KOV_KEY_LIMITS) {
        if (limit.section != KovKeySection::LAYER) {
            continue;
        }
        const bool stored = storedValues().count(limit.key) == 1;
        const bool other = NOT_MATERIAL.count(limit.key) == 1;
        EXPECT_TRUE(stored != other) << limit.key;
    }
}

TEST_P(KeyUnitsTest, RestatingTheMaterialInTheDocumentedUnitsChangesNothing)
{
    const std::wstring material = kov_toWide(GetParam());
    nuSigma sigma;
    sigma.reset();
    const ekLayer fresh(&sigma, material.c_str(), L"LayerX");
    ASSERT_TRUE(sigma.isOK());

    const std::map<std::string, std::string> units = documentedUnits();
    std::string body =
        "[Layer1]\n    Material=\"" + GetParam() + "\"\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n";
    for (const auto& [key, stored] : storedValues()) {
        const auto unit = units.find(key);
        ASSERT_NE(unit, units.end()) << key << " has no row in the reference";
        const double factor = conversion(unit->second, stored.unit);
        body += "    " + key + "=" + exact(stored.get(fresh) / factor) + "\n";
    }
    TempFolder scratch;
    DeviceRun run;
    ASSERT_TRUE(run.load(deviceFile(scratch, body))) << run.message();
    const ekLayer& loaded = *run.layer(0);
    for (const auto& [key, stored] : storedValues()) {
        const double want = stored.get(fresh);
        EXPECT_NEAR(stored.get(loaded), want, 1e-12 * std::fabs(want)) << key << "\n" << body;
    }
}

// The keys of the other sections: a value in the documented unit, given
// with the keys it needs beside it, is what the run holds, in the unit it
// holds it in. Each case gives the key's section as the reference names it.
struct SectionValue {
    const char* name;
    const char* section;  // the reference's section
    const char* key;
    double value;        // in the documented unit
    std::string others;  // the rest of the file
    std::function<double(const DeviceRun&)> stored;
    const char* unit;  // of the stored value
};

const std::string LAYER_ONE =
    "[Layer1]\n    Thickness=1\n    Dopant.Type=\"N\"\n    Dopant.N=1e16\n";
const std::string SWEEP_KEYS =
    "    Voltage.Start=-0.2\n    Voltage.End=0.4\n    Voltage.Step=0.02\n";
const std::string LIGHT_KEYS =
    "    Light.Source=\"Sweep\"\n    Light.Start=0.4\n    Light.End=0.8\n"
    "    Light.Step=0.01\n    Light.Flux=1e16\n";

// The text of a section with the key's line first, in place of its own
// line in the rest (which may go on with other sections).
std::string withKey(const std::string& header, const std::string& lines, const std::string& key,
                    double value)
{
    std::string text = header + "\n    " + key + "=" + exact(value) + "\n";
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (line.find(key + "=") == std::string::npos) {
            text += line + "\n";
        }
    }
    return text;
}

std::vector<SectionValue> sectionValues()
{
    auto contact = [](const DeviceRun& r) { return r.device->getAnode(); };
    return {
        {"Temperature", "Device", "Temperature", 350.0, "",
         [](const DeviceRun& r) { return r.device->getT(); }, "K"},
        {"AnodeRn", "Anode", "Anode.Rn", 3e5, "    Anode.Phi=0.7\n",
         [contact](const DeviceRun& r) { return contact(r)->getRn(); }, "cm/s"},
        {"AnodeRp", "Anode", "Anode.Rp", 2e4, "    Anode.Phi=0.7\n",
         [contact](const DeviceRun& r) { return contact(r)->getRp(); }, "cm/s"},
        {"AnodePhi", "Anode", "Anode.Phi", 0.7, "",
         [contact](const DeviceRun& r) { return contact(r)->getPhi(); }, "eV"},
        {"AnodeThickness", "Anode", "Anode.Thickness", 0.02, "",
         [contact](const DeviceRun& r) { return contact(r)->getThickness(); }, "um"},
        {"VoltageStart", "Voltage", "Voltage.Start", -0.3, SWEEP_KEYS,
         [](const DeviceRun& r) { return r.excitation->Vstart; }, "V"},
        {"VoltageEnd", "Voltage", "Voltage.End", 0.5, SWEEP_KEYS,
         [](const DeviceRun& r) { return r.excitation->Vend; }, "V"},
        {"VoltageStep", "Voltage", "Voltage.Step", 0.05, SWEEP_KEYS,
         [](const DeviceRun& r) { return r.excitation->Vstep; }, "V"},
        {"VoltageJinf", "Voltage", "Voltage.Jinf", -50.0, SWEEP_KEYS,
         [](const DeviceRun& r) { return r.excitation->Jinf; }, "A/cm2"},
        {"VoltageJsup", "Voltage", "Voltage.Jsup", 70.0, SWEEP_KEYS,
         [](const DeviceRun& r) { return r.excitation->Jsup; }, "A/cm2"},
        {"LightStart", "Light", "Light.Start", 0.45, LIGHT_KEYS,
         [](const DeviceRun& r) { return r.excitation->Wstart; }, "um"},
        {"LightEnd", "Light", "Light.End", 0.75, LIGHT_KEYS,
         [](const DeviceRun& r) { return r.excitation->Wend; }, "um"},
        {"LightStep", "Light", "Light.Step", 0.02, LIGHT_KEYS,
         [](const DeviceRun& r) { return r.excitation->Wstep; }, "um"},
        {"LightWavelength", "Light", "Light.Wavelength", 0.55,
         "    Light.Source=\"Mono\"\n    Light.Flux=1e16\n[Voltage]\n" + SWEEP_KEYS,
         [](const DeviceRun& r) { return r.excitation->Wstart; }, "um"},
        {"LightFlux", "Light", "Light.Flux", 3e16, LIGHT_KEYS,
         [](const DeviceRun& r) { return r.excitation->flux[0]; }, "1/cm2/s"},
    };
}

class SectionUnitsTest : public testing::TestWithParam<SectionValue> {};

TEST_P(SectionUnitsTest, AValueInTheDocumentedUnitIsTheQuantityTheRunHolds)
{
    const SectionValue& c = GetParam();
    std::string documented;
    for (const KeyRow& row : referenceRows()) {
        if (row.section == c.section &&
            std::find(row.keys.begin(), row.keys.end(), c.key) != row.keys.end()) {
            documented = row.row["unit"];
        }
    }
    ASSERT_FALSE(documented.empty()) << c.key << " has no row in [" << c.section << "]";
    const KovKeyLimit* limit = kov_findKeyLimit(c.section, c.key);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(documented, limit->unit) << "the reference and the key table";
    const double factor = conversion(documented, c.unit);
    TempFolder scratch;
    DeviceRun run;
    const std::string body =
        LAYER_ONE + withKey(std::string("[") + c.section + "]", c.others, c.key, c.value);
    ASSERT_TRUE(run.load(deviceFile(scratch, body))) << run.message() << "\n" << body;
    EXPECT_NEAR(c.stored(run), c.value * factor, 1e-12 * std::fabs(c.value * factor)) << body;
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionUnitsTest, testing::ValuesIn(sectionValues()),
                         [](const testing::TestParamInfo<SectionValue>& info) {
                             return std::string(info.param.name);
                         });

// Every key of those sections with a unit has its case above.
TEST(KeyUnits, EveryKeyWithAUnitOutsideTheLayersHasItsCase)
{
    std::set<std::string> covered;
    for (const SectionValue& c : sectionValues()) {
        covered.insert(c.key);
    }
    // Factors, switches, indices and counts: no unit to convert.
    const std::set<std::string> unitless = {
        "Polarization.Scale", "Tunnel",         "Index.n",     "Index.k",     "Voltage.Points",
        "Light.Points",       "Numeric.Points", "Numeric.Tol", "Numeric.Damp"};
    for (const KovKeyLimit& limit : KOV_KEY_LIMITS) {
        if (limit.section == KovKeySection::LAYER || unitless.count(limit.key) == 1) {
            continue;
        }
        const std::string key = limit.section == KovKeySection::CONTACT
                                    ? std::string("Anode.") + limit.key
                                    : std::string(limit.key);
        EXPECT_EQ(covered.count(key), 1u) << key << " (" << limit.unit << ")";
    }
}

// The built-in materials that are no alloy: an alloy takes these values
// from its end members.
std::vector<std::string> plainMaterials()
{
    std::vector<std::string> names;
    for (int i = 0; ekLayer::MATERIAL[i] != nullptr; ++i) {
        nuSigma sigma;
        sigma.reset();
        const ekLayer layer(&sigma, ekLayer::MATERIAL[i], L"LayerX");
        if (!layer.isAlloy()) {
            names.push_back(kov_toUtf8(ekLayer::MATERIAL[i]));
        }
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Materials, KeyUnitsTest, testing::ValuesIn(plainMaterials()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
