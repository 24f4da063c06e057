// What the dialogs show is what the run uses, for every kind of layer: an
// alloy takes the keys of kovAlloyKeys.h from its end members, so their
// fields show the derived value and cannot be typed into; a built-in or a
// database material takes every field as given; a Lua model shows "Model"
// in the fields it governs. A saved alloy holds only the keys its run
// takes, and the engine runs it without a word about unused values.
#include <cstdlib>
#include <functional>

#include "DialogFrame.h"
#include "Dialogs.h"
#include "driverRun.h"
#include "MainWindowFixture.h"
#include "kovAlloyKeys.h"
#include "kovbase.h"
#include "kovraHandles.h"
#include "layer.h"

namespace {

const DialogDescription* const LAYER_DIALOGS[] = {
    &ParamDialog,  &MobilityDialog, &IndexDialog, &LatticeDialog,
    &DopingDialog, &UrbachDialog,   &TrapDialog,  &NumericDialog,
};

struct Kind {
    const char* name;
    const char* material;
    bool alloy;
    bool models;  // every model record of the layer names a Lua script
};

const Kind KINDS[] = {
    {"alloy", "AlGaAs", true, false},
    {"built-in", "GaAs", false, false},
    {"database", "ITO", false, false},
    {"model script", "GaAs", false, true},
    {"alloy with models", "AlGaAs", true, true},
};

std::string formatted(double value)
{
    char text[64];
    kov_reformatAuto(value, text, 31, 6);
    return text;
}

}  // namespace

class MaterialKindsTest : public MainWindowTest {
protected:
    Layer* layer1() { return device()->layers[0]; }

    void makeKind(const Kind& kind)
    {
        Layer* layer = layer1();
        Layer_setMaterial(layer, kind.material, layer->label, Layer_getDopantType(layer));
        if (kind.alloy) {
            ASSERT_EQ(Layer_setParam(layer, "Composition.x", "0.3", nullptr, nullptr, 0), 1);
        }
        for (const char* key : {"Mobility.Model", "Bandgap.Model", "Permittivity.Model",
                                "Recombination.Model", "Lattice.Model", "Index.Model"}) {
            ASSERT_EQ(
                Layer_setParam(layer, key, kind.models ? "\"m.lua\"" : "None", nullptr, nullptr, 0),
                1)
                << key;
        }
        WindowMain_showLayer();
    }

    bool governedByLua(const DialogDescription* dialog, const DialogField& field)
    {
        if (!field.governed || dialog->model == nullptr) {
            return false;
        }
        char text[PARAM_VALUE_SIZE] = "";
        Layer_getValueText(layer1(), dialog->model->key, text);
        return std::string(text).find(".lua") != std::string::npos;
    }
};

TEST_F(MaterialKindsTest, EveryLayerFieldShowsWhatTheRunUsesForEveryKindOfLayer)
{
    start({example("silicon-pn.kovra")});
    for (const Kind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        makeKind(kind);
        double derived[KOV_ALLOY_DERIVED_KEY_COUNT];
        ASSERT_EQ(Layer_alloyValues(layer1(), derived), kind.alloy ? 1 : 0);
        for (const DialogDescription* dialog : LAYER_DIALOGS) {
            SCOPED_TRACE(dialog->title);
            Dialog_show(dialog);
            IupFlush();
            for (const DialogField& field : dialog->fields) {
                if (field.source != DIALOG_FROM_LAYER) {
                    continue;
                }
                SCOPED_TRACE(field.key);
                char name[96];
                Ihandle* control =
                    IupGetHandle(Dialog_controlName(dialog, field.word, name, sizeof name));
                ASSERT_NE(control, nullptr);
                const std::string value = IupGetAttribute(control, "VALUE");
                const bool active = IupGetInt(control, "ACTIVE") != 0;
                const int index = kov_alloyDerivedKeyIndex(field.key);
                if (governedByLua(dialog, field) || value == "Model") {
                    // A Lua model computes it: the run takes the model's.
                    EXPECT_TRUE(kind.models) << "\"Model\" without a model";
                    EXPECT_EQ(value, "Model");
                    EXPECT_FALSE(active);
                } else if (kind.alloy && index >= 0) {
                    EXPECT_EQ(value, formatted(derived[index]));
                    EXPECT_FALSE(active) << "a derived value can be typed over";
                } else {
                    EXPECT_EQ(value, Dialog_valueText(Layer_findParam(layer1(), field.key)));
                    EXPECT_TRUE(active);
                }
            }
            Dialog_close(dialog);
        }
    }
}

// The end members' values mixed by composition, as the run mixes them:
// AlGaAs at x = 0.3 between AlAs and GaAs.
TEST_F(MaterialKindsTest, AnAlloysFieldsShowTheMixOfItsEndMembers)
{
    start({example("silicon-pn.kovra")});
    makeKind(KINDS[0]);
    ASSERT_EQ(Layer_setParam(layer1(), "Bandgap.Bowing", "0.5", nullptr, nullptr, 0), 1);
    WindowMain_showLayer();
    const double x = 0.3;
    WindowMobility_show();
    EXPECT_EQ(attr(KOV_WindowMobility_N, "VALUE"), formatted(x * 1000 + (1 - x) * 4000));  // 3100
    EXPECT_EQ(attr("KOV_WindowMobility_P", "VALUE"), formatted(x * 100 + (1 - x) * 400));  // 310
    WindowParam_show();
    EXPECT_EQ(attr("KOV_WindowParam_Bandgap", "VALUE"),
              formatted(x * 2.16 + (1 - x) * 1.42 - x * (1 - x) * 0.5));
    EXPECT_EQ(attr("KOV_WindowParam_Permittivity", "VALUE"), formatted(x * 10.06 + (1 - x) * 12.9));
    // The main window's bandgap field shows it too, and is not typed into.
    EXPECT_EQ(attr(KOV_WindowMain_Bandgap, "VALUE"),
              formatted(x * 2.16 + (1 - x) * 1.42 - x * (1 - x) * 0.5));
    EXPECT_EQ(attr(KOV_WindowMain_Bandgap, "ACTIVE"), "NO");
}

// The Material dialog on a copy of the silicon example: AlGaAs, x = 0.3,
// Apply, Ctrl+S. The file holds none of the derived keys, and the engine
// runs it without an "is not used" warning.
TEST_F(MaterialKindsTest, ASavedAlloyHoldsOnlyWhatItsRunUses)
{
    const std::string file = example("silicon-pn.kovra");
    start({file});
    WindowMaterial_show();
    Ihandle* list = h(KOV_WindowMaterial_MaterialList);
    const int count = IupGetInt(list, "COUNT");
    int position = 0;
    for (int i = 1; i <= count && position == 0; ++i) {
        if (std::string(IupGetAttribute(list, std::to_string(i).c_str())) == "AlGaAs") {
            position = i;
        }
    }
    ASSERT_GT(position, 0);
    IupTestSelect(list, position);
    IupSetAttribute(h(KOV_WindowMaterial_CompositionX), "VALUE", "0.3");
    IupTestClick(h(KOV_WindowMaterial_OK));
    IupFlush();
    key(K_cS);
    const std::string text = readAll(file);
    ASSERT_NE(text.find("Material=\"AlGaAs\""), std::string::npos) << text;
    for (const char* key : KOV_ALLOY_DERIVED_KEYS) {
        EXPECT_EQ(text.find(std::string("    ") + key + "="), std::string::npos)
            << key << " written for an alloy:\n"
            << text;
    }
    const std::string log = folder.file("run.log");
    EXPECT_EQ(runDriver(folder.path(), file, ""), 0) << readAll(log);
    EXPECT_EQ(readAll(log).find("is not used"), std::string::npos) << readAll(log);
}
