// Device-file reader: one layer from its section. The keys are read against
// a template layer of the material, then the layer is inserted and its
// parameters set group by group through the validating setters; an alloy
// takes its parameters from its two end members, weighted by composition.
#include <cwchar>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekAlloyKeys.h"
#include "ekInputReader.h"
#include "ekLevel.h"
#include "ekMaterialDatabase.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Material names are cut to at most 31 characters before lookup, so both the built-in table and
// the database see only that prefix of a longer name.
constexpr size_t LAYER_MATERIAL_LENGTH = 31;

// Effective masses and split-off energy of every layer that is no alloy.
constexpr double MASS_ME = 0.36, MASS_MHH = 0.49, MASS_MLH = 0.16, MASS_MSH = 0.24;
constexpr double ENERGY_ESO = 0.044;
// Every layer that is no alloy gets these thermal values in buildLayer, whatever its material; the
// template's own values are not used for them.
constexpr double THERM_C = 1.3, THERM_HEAT = 0.7;
// Passed as the first argument of updateMobility for every layer that is no alloy.
constexpr double FIELD_EBR = 1e6;
// Stand in for the lattice b and c of a layer that is no alloy; only Lattice.a is read from the
// section.
constexpr double LATTICE_B = 4.0, LATTICE_C = 4.0;

// Placeholders a trap model fills in at every mesh point.
constexpr double PLACEHOLDER_N = 1e15, PLACEHOLDER_STEP = 1e14;

// An alloy parameter between its two end members.
struct Alloy {
    // End member built from getMaterialAC; its value carries the weight x.
    const ekLayer* ac;
    // End member built from getMaterialBC; its value carries the weight 1 - x.
    const ekLayer* bc;
    // Composition read from Composition.x, or the template's when absent.
    double x;

    // Linear weighting: x = 1 gives the AC value, x = 0 the BC value. For example, x = 0.3 with
    // 1.42 and 2.16 gives 0.3*1.42 + 0.7*2.16 = 1.938.
    double mix(double (ekLayer::*get)() const) const
    {
        return x * (ac->*get)() + (1.0 - x) * (bc->*get)();
    }
    // Subtracts x(1-x) times the bowing, which is largest at x = 0.5 (a quarter of the bowing).
    // Continuing the example, a bowing of 0.37 gives 1.938 - 0.21*0.37 = 1.8603.
    double mixBowed(double (ekLayer::*get)() const, double bowing) const
    {
        return mix(get) - x * (1.0 - x) * bowing;
    }
};

}  // namespace

// Resolves the material, reads the section's keys against a temporary template layer of that
// material, warns about unused keys, then builds the real layer. Every false return has already
// been reported through fail, failReported or refuseRule.
bool ekInputReader::applyLayer(int number)
{
    // Line of the section header, used for errors that no single key owns.
    const int line = layerLine(number);
    info(ek_format(L"[INFO]    loading [Layer%d]...\n", number));

    ekLayerInput in;
    // Silicon is the material when the section has no Material key.
    in.material = L"Si";
    std::wstring material;
    const std::wstring sectionName = ek_format(L"Layer%01d", number);
    if (text(sectionName.c_str(), L"Material", &material)) {
        in.material = material.substr(0, LAYER_MATERIAL_LENGTH);
    }
    in.builtIn = ekLayer::isStandardMaterial(in.material.c_str());
    // A material outside the built-in table is taken from the material
    // database; a name neither knows would silently become silicon.
    if (!in.builtIn && !ek_isDatabaseMaterial(in.material.c_str())) {
        // Builds the comma-separated list of built-in names for the error message, with no
        // separator before the first.
        std::wstring known;
        for (int i = 0; i < ekLayer::MATERIAL_COUNT; ++i) {
            known += (i == 0 ? L"" : L", ") + std::wstring(ekLayer::MATERIAL[i]);
        }
        const wchar_t* section = sectionName.c_str();
        // keyLine counts from zero; the messages below add one to show the line as the user sees
        // it.
        const int at = keyLine(section, L"Material");
        // A broken database hides its materials: say so rather than let
        // the name look misspelt.
        const std::wstring problem = ek_materialDatabaseProblem();
        if (!problem.empty()) {
            return fail(at, ek_format(L"unknown material at line %d: %ls (known: %ls; %ls)", at + 1,
                                      written(section, L"Material").c_str(), known.c_str(),
                                      problem.c_str()));
        }
        return fail(at, ek_format(L"unknown material at line %d: %ls (known: %ls, and the "
                                  L"materials of the database semiconductor.kovradb)",
                                  at + 1, written(section, L"Material").c_str(), known.c_str()));
    }

    // With nothrow, a failed allocation yields null instead of throwing, which the next check
    // turns into a memory report. The template only supplies fallback values to readLayer.
    std::unique_ptr<ekLayer> templ(new (std::nothrow)
                                       ekLayer(sigma, in.material.c_str(), ekLayer::DEFAULT_NAME));
    if (templ == nullptr) {
        setLineOut(0);
        sigma->reportNoMemory();
        return false;
    }
    // The constructor reports problems through sigma->err, not by throwing, so a non-zero value
    // means the template is unusable.
    if (sigma->err != 0) {
        return failReported(line);
    }
    const bool read = readLayer(number, templ.get(), &in);
    // Every value the template supplied is now copied into in, so it is freed here, before
    // buildLayer creates the real layer and any end members.
    templ.reset();
    if (read) {
        // Unused-key warnings are only given for a section that was read in full.
        warnUnusedLayerKeys(number, in);
    }
    // The short-circuit keeps buildLayer from running on a section that failed to read.
    return read && buildLayer(number, in);
}

// Appends the layer, then sets its parameters group by group in a fixed order, checking sigma->err
// after each group so an error reported by a validating setter is tied to this section's line. An
// alloy takes most values from its end members through Alloy; any other layer takes them from in
// or from the constants above. Only a layer that passes every step is counted in layersApplied.
bool ekInputReader::buildLayer(int number, const ekLayerInput& in)
{
    const int line = layerLine(number);
    const std::wstring name = ek_format(L"Layer%01d", number);
    // Inserting at index getLayerCount() places the layer after all existing ones; its initial
    // level is of donor type.
    ekLayer* layer = device->insertLayer(device->getLayerCount(), in.material.c_str(), name.c_str(),
                                         ekLevel::TYPE_DONOR);
    if (layer == nullptr) {
        return failReported(line);
    }
    layer->updateMaterial(in.material.c_str());

    // The end members exist only for an alloy; their material defaults are what Alloy weights.
    std::unique_ptr<ekLayer> ac, bc;
    if (layer->isAlloy()) {
        ac.reset(new (std::nothrow) ekLayer(sigma, layer->getMaterialAC(), L"LayerAC"));
        bc.reset(new (std::nothrow) ekLayer(sigma, layer->getMaterialBC(), L"LayerBC"));
        if (ac == nullptr || bc == nullptr) {
            return fail(line, std::wstring(L"cannot set alloy parameters: ") + KOV_NO_MEMORY_W);
        }
        if (sigma->err != 0) {
            return failReported(line);
        }
    }
    // True exactly when isAlloy held and both end members were made, since every other path
    // returns.
    const bool alloy = ac != nullptr;
    const Alloy mix{ac.get(), bc.get(), in.x};
    if (alloy) {
        // For an alloy, a derived key written in the section is reported as unused, because the
        // value comes from the end members.
        for (const wchar_t* key : EK_ALLOY_DERIVED_KEYS) {
            if (has(name.c_str(), key)) {
                unusedValue(name.c_str(), key,
                            L"an alloy takes it from its end members, weighted by Composition.x");
            }
        }
        // The bowed bandgap and affinity become the layer's: a bowing that
        // puts one out of its range is refused by its key and line here,
        // not by the layer with no line.
        for (const auto& [energy, get, bowing] :
             {std::tuple{"Bandgap", &ekLayer::getBandgap, in.bandgapBowing},
              std::tuple{"Affinity", &ekLayer::getAffinity, in.affinityBowing}}) {
            if (const auto broken =
                    kov_checkAlloyEnergy(energy, kov_toUtf8(in.material), (ac.get()->*get)(),
                                         (bc.get()->*get)(), in.x, bowing)) {
                // The first energy that the check refuses stops the build, reported with its key.
                return refuseRule(name.c_str(), *broken);
            }
        }
    } else {
        // Composition and bowing weight two end members, which only an
        // alloy has.
        for (const auto& [key, value] :
             {std::pair{L"Composition.x", in.x}, std::pair{L"Bandgap.Bowing", in.bandgapBowing},
              std::pair{L"Affinity.Bowing", in.affinityBowing}}) {
            // A key written with the value 0 passes silently; only a non-zero value in a non-alloy
            // layer is reported.
            if (value != 0.0 && has(name.c_str(), key)) {
                unusedValue(name.c_str(), key,
                            ek_format(L"%ls is no alloy: composition and bowing weight the two "
                                      L"end members of an alloy (AlGaAs, InGaAs, InGaP, AlGaN, "
                                      L"InGaN, SiGe)",
                                      in.material.c_str()));
            }
        }
    }

    layer->updateMain(in.thickness, in.x, 0.0, in.bandgapBowing, in.affinityBowing);
    if (alloy) {
        // For an alloy the section's Bandgap, Affinity, NC and NV values are not used: the gap and
        // affinity are bowed, while NC and NV are weighted linearly.
        layer->updateEnergy(mix.mixBowed(&ekLayer::getBandgap, in.bandgapBowing),
                            mix.mixBowed(&ekLayer::getAffinity, in.affinityBowing),
                            mix.mix(&ekLayer::getNC), mix.mix(&ekLayer::getNV));
    } else {
        layer->updateEnergy(in.Eg, in.Chi, in.NC, in.NV);
    }
    layer->chooseDirect(in.direct);
    layer->updatePermittivity(alloy ? mix.mix(&ekLayer::getEps) : in.Eps);
    if (alloy) {
        layer->updateMass(mix.mix(&ekLayer::getMe), mix.mix(&ekLayer::getMhh),
                          mix.mix(&ekLayer::getMlh), mix.mix(&ekLayer::getMsh),
                          mix.mix(&ekLayer::getEso));
    } else {
        // A layer that is no alloy gets the same masses and split-off energy whatever its
        // material.
        layer->updateMass(MASS_ME, MASS_MHH, MASS_MLH, MASS_MSH, ENERGY_ESO);
    }
    // One check covers the energy, permittivity and mass setters, which signal a refused value
    // through sigma->err.
    if (sigma->err != 0) {
        return failReported(line);
    }

    warnUrbachNotKept(number, in);
    layer->updateUrbach(in.EA, in.ED, in.GA, in.GD, in.TaunA, in.TaupA, in.TaunD, in.TaupD,
                        in.urbach);
    // The tail values are only printed when the layer reports its Urbach tails as on.
    if (layer->isUrbach()) {
        info(ek_format(L"[INFO]    Urbach tail defined in [Layer%d]: EA = ", number) +
             nu_numberText(in.EA) + L" eV, ED = " + nu_numberText(in.ED) + L" eV, GA = " +
             nu_numberText(in.GA) + L" 1/cm3/eV, GD = " + nu_numberText(in.GD) +
             L" 1/cm3/eV, TaunA = " + nu_numberText(in.TaunA) + L" s, TaupA = " +
             nu_numberText(in.TaupA) + L" s, TaunD = " + nu_numberText(in.TaunD) + L" s, TaupD = " +
             nu_numberText(in.TaupD) + L" s\n");
    }
    // The constant n and k are set first; buildLayerIndex can replace them with a file, a model or
    // database data.
    if (alloy) {
        layer->updateIndexnk(mix.mix(&ekLayer::getIndexn), mix.mix(&ekLayer::getIndexk));
    } else {
        layer->updateIndexnk(in.indexN, in.indexK);
    }
    // The || makes buildLayerIndex run only while no error is pending.
    if (sigma->err != 0 || !buildLayerIndex(number, layer, in)) {
        return failReported(line);
    }

    if (alloy) {
        layer->updateRecomb(mix.mix(&ekLayer::getBeta), mix.mix(&ekLayer::getCn),
                            mix.mix(&ekLayer::getCp), mix.mix(&ekLayer::getTaun),
                            mix.mix(&ekLayer::getTaup));
        layer->updateTherm(mix.mix(&ekLayer::getThermc), mix.mix(&ekLayer::getHeat));
    } else {
        // Recombination values come from the keys or the template, but the thermal values are the
        // fixed constants.
        layer->updateRecomb(in.Beta, in.Cn, in.Cp, in.Taun, in.Taup);
        layer->updateTherm(THERM_C, THERM_HEAT);
    }
    layer->updateDopant(in.dopantType, in.dopantN, in.dopantNr, in.dopantE, 0.0, in.dopantTaun,
                        in.dopantTaup, in.dopantF);
    // The device temperature is applied after the dopant, and warnCappedEnergies below reads the
    // layer's settled bandgap.
    layer->updateTemperature(device->getT());
    if (sigma->err != 0) {
        return failReported(line);
    }
    warnCappedEnergies(number, layer, in);

    if (alloy) {
        layer->updateMobility(mix.mix(&ekLayer::getEbr), mix.mix(&ekLayer::getMobn),
                              mix.mix(&ekLayer::getMobp));
    } else {
        layer->updateMobility(FIELD_EBR, in.Mobn, in.Mobp);
    }
    // script is indexed by ModelKind; an empty string means no model was asked for.
    const std::wstring* script = in.script;
    if (!script[ekLayer::MODEL_MOBILITY].empty()) {
        layer->updateMobilityScript(script[ekLayer::MODEL_MOBILITY].c_str(), true);
    }
    if (sigma->err != 0) {
        return failReported(line);
    }

    if (alloy) {
        layer->updateLattice(in.latticeType, mix.mix(&ekLayer::getLatticeA),
                             mix.mix(&ekLayer::getLatticeB), mix.mix(&ekLayer::getLatticeC),
                             mix.mix(&ekLayer::getLatticeE31), mix.mix(&ekLayer::getLatticeE33),
                             mix.mix(&ekLayer::getLatticeC11), mix.mix(&ekLayer::getLatticeC12),
                             mix.mix(&ekLayer::getLatticeC13), mix.mix(&ekLayer::getLatticeC33),
                             mix.mix(&ekLayer::getPsp));
    } else {
        layer->updateLattice(in.latticeType, in.latticeA, LATTICE_B, LATTICE_C, in.e31, in.e33, 0.0,
                             0.0, in.c13, in.c33, in.Psp);
    }
    // The lattice script is applied here, right after the constants, and again at the end of the
    // model chain below.
    const bool lattice = !script[ekLayer::MODEL_LATTICE].empty();
    if (lattice) {
        layer->updateLatticeScript(script[ekLayer::MODEL_LATTICE].c_str(), true);
    }
    if (sigma->err != 0) {
        return failReported(line);
    }

    // Each model is only tried while every earlier one succeeded. The order is permittivity,
    // doping, static or placeholder traps, trap script, bandgap, recombination, lattice.
    bool ok = true;
    if (!script[ekLayer::MODEL_PERMITTIVITY].empty()) {
        ok = layer->updatePermittivityScript(script[ekLayer::MODEL_PERMITTIVITY].c_str(), true);
    }
    if (ok && !script[ekLayer::MODEL_DOPING].empty()) {
        ok = layer->updateDopingScript(script[ekLayer::MODEL_DOPING].c_str(), true);
    }
    // The traps are added before the trap script, so the placeholder traps are in place when the
    // script is set.
    ok = ok && addLayerTraps(layer, in);
    if (ok && !script[ekLayer::MODEL_TRAP].empty()) {
        ok = layer->updateTrapScript(script[ekLayer::MODEL_TRAP].c_str(), true);
    }
    if (ok && !script[ekLayer::MODEL_BANDGAP].empty()) {
        ok = layer->updateBandgapScript(script[ekLayer::MODEL_BANDGAP].c_str(), true);
    }
    if (ok && !script[ekLayer::MODEL_RECOMBINATION].empty()) {
        ok = layer->updateRecombinationScript(script[ekLayer::MODEL_RECOMBINATION].c_str(), true);
    }
    if (ok && lattice) {
        ok = layer->updateLatticeScript(script[ekLayer::MODEL_LATTICE].c_str(), true);
    }
    if (!ok || sigma->err != 0) {
        return failReported(line);
    }

    // The mesh comes last, after every parameter and model is set.
    layer->updateMesh(in.meshPoints);
    if (sigma->err != 0) {
        return failReported(line);
    }

    // A value a model computes is the model's, not the material's the
    // layer keeps beside it: the line names the model instead.
    auto shown = [](bool model, const wchar_t* key, double value, const wchar_t* unit) {
        // A value from a model shows as, e.g., "from Bandgap.Model"; otherwise it shows as the
        // number and its unit.
        return model ? std::wstring(L"from ") + key : nu_numberText(value) + L" " + unit;
    };
    const bool bandgapModel = layer->isBandgapScript();
    const bool mobilityModel = layer->isMobilityScript();
    const ekLevel* dopant = layer->getDopant();
    // The label is ND only for a donor dopant; an acceptor, or no dopant at all (shown with
    // density 0), is labelled NA.
    info(ek_format(L"[INFO]    [Layer%d]:  %ls = ", number,
                   dopant != nullptr && dopant->getType() == ekLevel::TYPE_DONOR ? L"ND" : L"NA") +
         shown(layer->isDopingScript(), L"Dopant.Model", dopant != nullptr ? dopant->getN() : 0.0,
               L"1/cm3") +
         L"   t = " + nu_numberText(layer->getThickness()) + L" um   Eg = " +
         shown(bandgapModel, L"Bandgap.Model", layer->getBandgap(), L"eV") + L"   Chi = " +
         shown(bandgapModel, L"Bandgap.Model", layer->getAffinity(), L"eV") + L"   un = " +
         shown(mobilityModel, L"Mobility.Model", layer->getMobn(), L"cm2/Vs") + L"   up = " +
         shown(mobilityModel, L"Mobility.Model", layer->getMobp(), L"cm2/Vs") + L"\n");
    // Counts only layers that passed every step.
    ++layersApplied;
    return true;
}

// Applies the index source that readLayerIndex chose. A false return leaves the reporting to the
// setter or loader, except for the database case, which writes its own message. Constant keeps the
// n and k already set.
bool ekInputReader::buildLayerIndex(int number, ekLayer* layer, const ekLayerInput& in)
{
    const int line = layerLine(number);
    switch (in.indexSource) {
    case ekLayerInput::IndexSource::File:
        // A file must both be accepted as a path and load; either failure ends the build.
        if (!layer->updateIndexFile(in.indexPath.c_str(), true) || !layer->loadIndexFile()) {
            return false;
        }
        info(ek_format(L"[INFO]    index file: \"%ls\"\n", in.indexPath.c_str()));
        return true;
    case ekLayerInput::IndexSource::Model:
        if (!layer->updateIndexScript(in.indexPath.c_str(), true)) {
            return false;
        }
        info(ek_format(L"[INFO]    index model: \"%ls\"\n", in.indexPath.c_str()));
        return true;
    case ekLayerInput::IndexSource::Database: {
        double first = 0.0, last = 0.0;
        int count = 0;
        // On success, getDataIndex fills in the first and last wavelengths in um and the number of
        // points.
        if (!layer->updateDataIndex(true) || !layer->getDataIndex(&first, &last, &count)) {
            // Without data the request cannot be met: say so, the region
            // may have said nothing.
            if (sigma->err == 0) {
                fail(line, ek_format(L"layer at line %d: no index data in the material "
                                     L"database for %ls",
                                     line + 1, in.material.c_str()));
            }
            return false;
        }
        info(ek_format(L"[INFO]    index from database: %d points (from ", count) +
             nu_numberText(first) + L" um to " + nu_numberText(last) + L" um)\n");
        return true;
    }
    case ekLayerInput::IndexSource::Constant: break;
    }
    return true;
}

void ekInputReader::warnCappedEnergies(int number, const ekLayer* layer,
                                       const ekLayerInput& in) const
{
    // A bandgap model gives each point its own gap and cap; the constant
    // gap of the layer says nothing about them.
    if (!in.script[ekLayer::MODEL_BANDGAP].empty()) {
        return;
    }
    const std::wstring section = ek_format(L"Layer%01d", number);
    // Levels are capped at half the layer's constant gap; for example, a gap of 1.12 eV gives a
    // cap of 0.56 eV.
    const double cap = layer->getBandgap() / 2.0;
    const std::wstring gap =
        L"half the bandgap of " + section + L", " + nu_numberText(layer->getBandgap()) + L" eV";
    auto check = [&](const std::wstring& key, double E, const wchar_t* counted) {
        // The text tells a trap from the dopant: the dopant is measured from its band edge, a trap
        // from the intrinsic level, and kov_checkLevelEnergy is told which.
        const bool trap = std::wstring(counted) != L"its band edge";
        // Reports only a key the section wrote whose energy the check refuses for this gap.
        if (has(section.c_str(), key.c_str()) &&
            kov_checkLevelEnergy(kov_toUtf8(key).c_str(), kov_toUtf8(section), trap, E,
                                 layer->getBandgap())) {
            changedValue(section.c_str(), key.c_str(), nu_numberText(cap),
                         L"a level lies at most " + gap + L", from " + counted);
        }
    };
    // Skipped for an intrinsic layer and when a doping model sets the dopant.
    if (in.script[ekLayer::MODEL_DOPING].empty() && in.dopantType != ekLevel::TYPE_NONE) {
        check(L"Dopant.E", in.dopantE, L"its band edge");
    }
    // Only traps the reader accepted are checked, under the number they had in the section.
    for (int i = 0; i < in.trapsAccepted; ++i) {
        check(ek_format(L"Trap%01d.E", in.traps[i].number), in.traps[i].E, L"the intrinsic level");
    }
}

// Adds the accepted traps as D1, D2, and so on, then placeholder acceptor traps up to trapCount. A
// trap model fills the placeholders in, and with a trap model readTraps accepts none, so the
// placeholders start at D1.
bool ekInputReader::addLayerTraps(ekLayer* layer, const ekLayerInput& in)
{
    int made = 0;
    for (int i = 0; i < in.trapsAccepted; ++i) {
        const ekLayerInput::Trap& trap = in.traps[i];
        const std::wstring name = ek_format(L"D%01d", ++made);
        if (layer->addTrap(name.c_str(), trap.type, trap.N, trap.Nr, trap.E, 0.0, trap.Taun,
                           trap.Taup, trap.F, true) == nullptr) {
            return false;
        }
    }
    // Placeholder names continue from the accepted ones; for example, two accepted traps and a
    // count of 4 give D3 and D4.
    for (int j = in.trapsAccepted; j < in.trapCount; ++j) {
        const std::wstring name = ek_format(L"D%01d", j + 1);
        // Each placeholder gets its own density: j = 0 gives 1e15 and j = 2 gives 1.2e15.
        if (layer->addTrap(name.c_str(), ekLevel::TYPE_ACCEPTOR,
                           PLACEHOLDER_N + j * PLACEHOLDER_STEP, 1e19, 0.0, 0.01, 1e-8, 1e-8, 4.0,
                           true) == nullptr) {
            return false;
        }
    }
    return true;
}
