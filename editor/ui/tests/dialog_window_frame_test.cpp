// Every parameter dialog stays with the main window: the main window is its
// parent (a window manager keeps it above the main window, and a click on
// the main window does not hide it), and it has neither a minimise nor a
// maximise box, only its close box.
#include <QWidget>
#include <QWindow>

#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "iupQt.h"
#include "kovraHandles.h"

namespace {

struct DialogOpen {
    const char* handle;
    void (*show)();
};

const DialogOpen DIALOGS[] = {
    {KOV_WindowContact, WindowContact_show},   {KOV_WindowLattice, WindowLattice_show},
    {KOV_WindowTrap, WindowTrap_show},         {KOV_WindowDoping, WindowDoping_show},
    {KOV_WindowIndex, WindowIndex_show},       {KOV_WindowLight, WindowLight_show},
    {KOV_WindowParam, WindowParam_show},       {KOV_WindowUrbach, WindowUrbach_show},
    {KOV_WindowMaterial, WindowMaterial_show}, {KOV_WindowMobility, WindowMobility_show},
    {KOV_WindowNumeric, WindowNumeric_show},   {KOV_WindowTemperature, WindowTemperature_show},
    {KOV_WindowVariable, WindowVariable_show}, {KOV_WindowVoltage, WindowVoltage_show},
};

}  // namespace

TEST_F(MainWindowTest, EveryParameterDialogHasTheMainWindowAsParentAndNoMinMaxBoxes)
{
    start({example("silicon-pn.kovra")});
    QWidget* main = iupWidget(h(KOV_WindowMain));
    ASSERT_NE(main, nullptr);
    for (const DialogOpen& dialog : DIALOGS) {
        SCOPED_TRACE(dialog.handle);
        dialog.show();
        IupFlush();
        Ihandle* ih = IupGetHandle(dialog.handle);
        ASSERT_NE(ih, nullptr);
        EXPECT_EQ(attr(dialog.handle, "PARENTDIALOG"), KOV_WindowMain);
        QWidget* window = iupWidget(ih);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->parentWidget(), main) << "not tied to the main window";
        // The window system sees the main window as the dialog's transient
        // parent, which keeps it above the main window.
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), main->windowHandle());
        const Qt::WindowFlags flags = window->windowFlags();
        // A dialog window, not a second main window: window managers give
        // a main window minimise and maximise boxes whatever it asks for.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    }
}
