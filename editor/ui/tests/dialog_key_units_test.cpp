// Every layer field shows and takes its key's unit, the unit of the device
// file (kovKeyLimits.h): its caption names that unit, and a value shown for
// a material, typed back and saved, reaches the engine as the material's
// own value. The polarisation constants are the case in point: the
// material database keeps them in C/cm2, the file and the dialog in C/m2.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "DialogTestSupport.h"
#include "EngineReading.h"
#include "ekLayer.h"
#include "kovKeyLimits.h"
#include "layer.h"
#include "tempFolder.h"

namespace {

const DialogDescription* const DIALOGS[] = {
    &LatticeDialog, &TemperatureDialog, &VoltageDialog, &VariableDialog, &DopingDialog,
    &ContactDialog, &TrapDialog,        &IndexDialog,   &LightDialog,    &ParamDialog,
    &UrbachDialog,  &MobilityDialog,    &NumericDialog, &MaterialDialog};

// The key table's entry of a dialog field, or null for a key without one.
const KovKeyLimit* fieldLimit(const DialogField& field)
{
    switch (field.source) {
    case DIALOG_FROM_LAYER: return kov_findKeyLimit(KovKeySection::LAYER, field.key);
    case DIALOG_FROM_DEVICE: return kov_findKeyLimit(KovKeySection::DEVICE, field.key);
    case DIALOG_FROM_VOLTAGE: return kov_findKeyLimit(KovKeySection::VOLTAGE, field.key);
    case DIALOG_FROM_LIGHT: return kov_findKeyLimit(KovKeySection::LIGHT, field.key);
    case DIALOG_FROM_NUMERIC: return kov_findKeyLimit(KovKeySection::NUMERIC, field.key);
    case DIALOG_FROM_CONTACT: return kov_findKeyLimit(KovKeySection::CONTACT, field.key);
    }
    return nullptr;
}

TEST(DialogKeyUnits, EveryCaptionNamesTheUnitOfItsKey)
{
    int named = 0;
    for (const DialogDescription* dialog : DIALOGS) {
        for (const DialogField& field : dialog->fields) {
            const KovKeyLimit* limit = field.key != nullptr ? fieldLimit(field) : nullptr;
            if (limit == nullptr || field.caption == nullptr) {
                continue;
            }
            SCOPED_TRACE(std::string(dialog->title) + ": " + field.key);
            const std::string caption = field.caption;
            const std::string unit = limit->unit;
            if (unit.empty() || unit == "points" || unit == "traps") {
                // Relative values and counts have no unit to name.
                EXPECT_EQ(caption.find(" C/"), std::string::npos) << caption;
                continue;
            }
            const size_t open = caption.rfind('(');
            ASSERT_NE(open, std::string::npos) << caption << " names no unit";
            EXPECT_EQ(caption.substr(open), "(" + unit + ")") << caption;
            ++named;
        }
    }
    EXPECT_GT(named, 0);
}

// key = value lines of the engine's writer, by section and key.
std::map<std::string, std::string> keyValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        if (line[first] == '[') {
            section = line.substr(first);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[section + " " + line.substr(first, equals - first)] = line.substr(equals + 1);
        }
    }
    return values;
}

// Two engine readings hold the same values: numbers within rounding.
void expectSameValues(const std::string& typed, const std::string& plain)
{
    const auto a = keyValues(typed);
    const auto b = keyValues(plain);
    for (const auto& [key, value] : a) {
        const auto other = b.find(key);
        if (other == b.end()) {
            // Written only when it differs from the material: it must not.
            ADD_FAILURE() << key << " = " << value << " differs from the material";
            continue;
        }
        char* end = nullptr;
        const double x = std::strtod(value.c_str(), &end);
        if (end != value.c_str()) {
            const double y = std::strtod(other->second.c_str(), nullptr);
            EXPECT_NEAR(x, y, 1e-9 * std::fabs(y)) << key;
        } else {
            EXPECT_EQ(value, other->second) << key;
        }
    }
    for (const auto& [key, value] : b) {
        EXPECT_EQ(a.count(key), 1u) << key << " lost";
    }
}

class DialogUnitsTest : public DialogTest, public testing::WithParamInterface<const char*> {};

// The material's values as the Lattice, Param, Mobility and Urbach dialogs
// show them, typed back as a product (so that each is taken as typed and
// written) and saved: the engine reads the very layer it reads without
// them.
TEST_P(DialogUnitsTest, ShownValuesTypedBackReachTheEngineAsTheMaterialsOwn)
{
    const char* material = GetParam();
    ASSERT_EQ(Layer_setMaterial(layer(1), material, layer(1)->label, DOPANT_DONOR), 1);
    recorder.mainLayer = 1;
    TempFolder scratch;
    std::string plainText;
    ASSERT_TRUE(Device_text(document(), &plainText));
    const std::string plain = scratch.file("plain.kovra");
    {
        std::ofstream out(plain);
        out << plainText;
    }

    std::vector<std::string> typedKeys;
    for (const DialogDescription* dialog : {&LatticeDialog, &ParamDialog, &MobilityDialog}) {
        Dialog_show(dialog);
        for (const DialogField& field : dialog->fields) {
            if (field.source != DIALOG_FROM_LAYER || fieldLimit(field) == nullptr) {
                continue;
            }
            const std::string shown = value(ctl(*dialog, field.word));
            if (shown.empty() || IupGetInt(ctl(*dialog, field.word), "ACTIVE") == 0) {
                continue;
            }
            type(*dialog, field.word, ("(" + shown + ")*1").c_str());
            typedKeys.push_back(field.key);
        }
        click(*dialog, "OK");
        ASSERT_FALSE(Dialog_isOpen(dialog)) << dialog->title << ": " << message(*dialog);
    }
    std::string typedText;
    ASSERT_TRUE(Device_text(document(), &typedText));
    for (const std::string key : {"Lattice.Psp", "Lattice.e31", "Lattice.e33"}) {
        EXPECT_NE(typedText.find(key + "="), std::string::npos) << key << " not saved";
    }
    const std::string typed = scratch.file("typed.kovra");
    {
        std::ofstream out(typed);
        out << typedText;
    }
    const EngineReading withTyped = engineReading(typed);
    const EngineReading without = engineReading(plain);
    ASSERT_TRUE(withTyped.loaded) << withTyped.refusal << "\n" << typedText;
    ASSERT_TRUE(without.loaded) << without.refusal;
    SCOPED_TRACE(typedText);
    expectSameValues(withTyped.text, without.text);
    EXPECT_GE(typedKeys.size(), 6u);
}

// The polarisation fields of a nitride show C/m2: GaN's spontaneous
// polarisation of -2.9e-6 C/cm2 is -0.029 C/m2.
TEST_F(DialogTest, GaNsPolarisationIsShownInCPerSquareMetre)
{
    ASSERT_EQ(Layer_setMaterial(layer(1), "GaN", layer(1)->label, DOPANT_DONOR), 1);
    recorder.mainLayer = 1;
    nuSigma sigma;
    sigma.reset();
    const ekLayer gan(&sigma, L"GaN", L"LayerX");
    Dialog_show(&LatticeDialog);
    const struct {
        const char* word;
        double stored;  // C/cm2, as the engine keeps it
    } fields[] = {
        {"Psp", gan.getPsp()}, {"E31", gan.getLatticeE31()}, {"E33", gan.getLatticeE33()}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.word);
        const double shown = std::strtod(value(ctl(LatticeDialog, field.word)).c_str(), nullptr);
        EXPECT_NEAR(shown, field.stored * 1e4, 1e-6 * std::fabs(field.stored * 1e4));
    }
    EXPECT_NEAR(std::strtod(value(ctl(LatticeDialog, "Psp")).c_str(), nullptr), -0.029, 1e-9);
    Dialog_close(&LatticeDialog);
}

INSTANTIATE_TEST_SUITE_P(Materials, DialogUnitsTest, testing::Values("GaN", "AlN", "GaAs", "Si"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
