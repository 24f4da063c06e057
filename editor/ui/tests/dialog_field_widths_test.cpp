// No field cuts a value: every text field of every dialog of the registry
// and of the main window holds a value as long as a line of the device file,
// so that a long expression or variable survives being shown, a click on
// the canvas and a dialog's OK; opening a dialog changes nothing; and what
// a dialog shows is what is saved.
#include <cstring>
#include <string>
#include <vector>

#include "DialogFrame.h"
#include "DialogWalk.h"
#include "EngineReading.h"
#include "MainWindowFixture.h"
#include "deviceFile.h"
#include "kovraHandles.h"
#include "param.h"

namespace {

void textFields(Ihandle* ih, std::vector<Ihandle*>* fields)
{
    if (ih == nullptr) {
        return;
    }
    const char* kind = IupGetClassName(ih);
    if (kind != nullptr && std::strcmp(kind, "text") == 0) {
        fields->push_back(ih);
    }
    for (int i = 0; i < IupGetChildCount(ih); ++i) {
        textFields(IupGetChild(ih, i), fields);
    }
}

// A value of a whole line's length: digits, which every field admits.
const std::string LINE_LONG(DEVICE_LINE_MAX, '7');

// Nine thicknesses that add up to the layer's, and their sum as a
// variable: both longer than a field used to hold.
const char* const SUMS = R"(# Kovra <SL>
$t1=0.1
$t2=0.1
$t3=0.1
$t4=0.1
$t5=0.1
$t6=0.1
$t7=0.1
$t8=0.1
$t9=0.1
$total=$t1 + $t2 + $t3 + $t4 + $t5 + $t6 + $t7 + $t8 + $t9

[Device]
    Name="sums"
[Layer1]
    Material="Si"
    Thickness=$t1 + $t2 + $t3 + $t4 + $t5 + $t6 + $t7 + $t8 + $t9
    Dopant.Type="A"
    Dopant.N=1e16
    Mesh.Points=50
[Layer2]
    Material="Si"
    Thickness=$total
    Dopant.Type="D"
    Dopant.N=1e17
    Mesh.Points=50
[Voltage]
    Voltage.Source="Sweep"
    Voltage.Start=0
    Voltage.End=0.4
    Voltage.Step=0.1
[Numeric]
    Numeric.Mesh="Layer"
)";

// A dialog's control, by the dialog's handle and the control's word.
Ihandle* control(const char* dialog, const char* word)
{
    Ihandle* ih = IupGetHandle((std::string(dialog) + "_" + word).c_str());
    EXPECT_NE(ih, nullptr) << dialog << "_" << word;
    return ih;
}

std::string valueOf(const char* dialog, const char* word)
{
    const char* value = IupGetAttribute(control(dialog, word), "VALUE");
    return value != nullptr ? value : "";
}

const char* const THICKNESS_SUM = "$t1 + $t2 + $t3 + $t4 + $t5 + $t6 + $t7 + $t8 + $t9";

class FieldWidthsTest : public MainWindowTest {};

}  // namespace

TEST_F(FieldWidthsTest, EveryFieldHoldsAValueAsLongAsALine)
{
    start({example("silicon-pn.kovra")});
    std::vector<Ihandle*> fields;
    textFields(h(KOV_WindowMain), &fields);
    ASSERT_GE(fields.size(), 7u) << "the name, the layer's three and the voltage's three";
    for (Ihandle* field : fields) {
        SCOPED_TRACE(IupGetAttribute(field, "PARAMTIP"));
        IupSetStrAttribute(field, "VALUE", LINE_LONG.c_str());
        EXPECT_EQ(std::strlen(IupGetAttribute(field, "VALUE")), LINE_LONG.size());
    }
    WindowMain_showLayer();
    for (const std::string& dialog : WindowMain_dialogNames()) {
        SCOPED_TRACE(dialog);
        WindowMain_openDialog(dialog.c_str());
        IupFlush();
        std::vector<Ihandle*> inDialog;
        textFields(IupGetHandle(dialog.c_str()), &inDialog);
        EXPECT_FALSE(inDialog.empty());
        for (Ihandle* field : inDialog) {
            SCOPED_TRACE(IupGetAttribute(field, "PARAMTIP"));
            IupSetStrAttribute(field, "VALUE", LINE_LONG.c_str());
            EXPECT_EQ(std::strlen(IupGetAttribute(field, "VALUE")), LINE_LONG.size());
        }
        Dialog_close(Dialog_descriptionOf(IupGetHandle(dialog.c_str())));
    }
    EXPECT_FALSE(Document_isModified(doc()));
}

TEST_F(FieldWidthsTest, ALongExpressionAndVariableSurviveAClickEveryDialogAndASave)
{
    const std::string path = folder.write("sums.kovra", SUMS);
    start({path});
    EXPECT_EQ(attr(KOV_WindowMain_Thickness, "VALUE"), THICKNESS_SUM);
    // A click on the canvas commits the main window's fields.
    WindowMain_applyFields(1, 0);
    EXPECT_NEAR(layerReal(1, "Thickness"), 0.9, 1e-12);
    EXPECT_FALSE(Document_isModified(doc()));

    WindowMain_openDialog(KOV_WindowVariable);
    IupFlush();
    EXPECT_FALSE(Document_isModified(doc())) << "opening changes nothing";
    Ihandle* list = control(KOV_WindowVariable, "VariableList");
    chooseListItem(list, IupGetInt(list, "COUNT"));
    EXPECT_EQ(valueOf(KOV_WindowVariable, "VariableName"), "$total");
    EXPECT_EQ(valueOf(KOV_WindowVariable, "VariableValue"), THICKNESS_SUM);
    pressButton(control(KOV_WindowVariable, "OK"));
    EXPECT_FALSE(Document_isModified(doc()));

    lookAndOkInEveryDialog();
    WindowMain_applyFields(1, 0);
    EXPECT_FALSE(Document_isModified(doc())) << "nothing was cut, so nothing changed";
    WindowMain_onFileSave(nullptr);
    const std::string saved = readAll(path);
    EXPECT_NE(saved.find(std::string("Thickness=") + THICKNESS_SUM + "\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find(std::string("$total=") + THICKNESS_SUM + "\n"), std::string::npos)
        << saved;
    const EngineReading reading = engineReading(path);
    ASSERT_TRUE(reading.loaded) << reading.refusal;
    EXPECT_EQ(reading.text, engineReading(folder.write("original.kovra", SUMS)).text);
}

// A uniform mesh is meshed with the points the dialog shows: they are
// saved, also when the file left the count out and the dialog showed what
// the per-layer mesh had together.
TEST_F(FieldWidthsTest, TheUniformMeshTakesThePointsTheNumericDialogShows)
{
    const std::string path = folder.write("mesh.kovra", SUMS);
    start({path});
    WindowMain_openDialog(KOV_WindowNumeric);
    IupFlush();
    chooseListItem(control(KOV_WindowNumeric, "MeshList"), 1);
    const std::string shown = valueOf(KOV_WindowNumeric, "Points");
    EXPECT_EQ(shown, "100") << "the two layers' 50 points together";
    pressButton(control(KOV_WindowNumeric, "OK"));
    WindowMain_onFileSave(nullptr);
    const EngineReading reading = engineReading(path);
    ASSERT_TRUE(reading.loaded) << reading.refusal;
    EXPECT_NE(reading.text.find("Numeric.Mesh=\"Uniform\""), std::string::npos) << reading.text;
    EXPECT_NE(reading.text.find("Numeric.Points=" + shown + "\n"), std::string::npos)
        << reading.text;
}
