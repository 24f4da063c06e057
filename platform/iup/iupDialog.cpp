// Dialogs: top-level windows with a child, a menu bar, close and show
// callbacks, and modal popups.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cstring>

#include "iupInternal.h"
#include "iupQt.h"
#include "kovWindowFit.h"

namespace {

// Implements top-level dialog handles on Qt. Each Dialog owns a DialogWidget (a QDialog) whose
// zero-margin vertical layout holds its single child and, optionally, a menu bar. Attributes
// change window flags, size, parent and placement at once, or are stored for prepare and place to
// read at show time. IupShowXY and IupPopup both go through showAt, which maps the whole handle
// tree, ties the window to its parent, shows it, positions it from the IUP position codes and fits
// it on its screen the first time. DialogWidget's event overrides turn Qt events into CLOSE_CB,
// SHOW_CB and RESIZE_CB calls on the owner, and IupPopup runs a nested event loop until the widget
// is hidden or destroyed.
class Dialog;

class DialogWidget : public QDialog {
public:
    // Keeps a back pointer to the Dialog that created it; every event override reads the owner's
    // state or calls its callbacks through it.
    explicit DialogWidget(Dialog* dialog) : owner(dialog) {}
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool closing = false;

private:
    Dialog* owner;
};

class Dialog : public Ihandle_ {
public:
    Dialog() : Ihandle_("dialog")
    {
        // Starts as a top-level window with title, system menu, close and min/max boxes; MAXBOX,
        // MINBOX and TOPMOST later toggle single flags.
        auto* w = new DialogWidget(this);
        w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
        // No margins or spacing, so the child fills the client area.
        layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        setControl(w);
    }
    DialogWidget* dialog() const { return static_cast<DialogWidget*>(control()); }
    // A dialog holds one child: it accepts another only while it has none.
    bool acceptsChildren() const override { return children.empty(); }
    // The child's widget goes into the layout and is shown; a child with no widget is skipped.
    void childAdded(Ihandle* child, int) override
    {
        if (child != nullptr && child->control() != nullptr) {
            layout->addWidget(child->control());
            child->control()->show();
        }
    }
    // The widget leaves the layout but is not deleted here.
    void childRemoved(Ihandle* child) override
    {
        if (child->control() != nullptr) {
            layout->removeWidget(child->control());
        }
    }
    // Qt hides a visible window when its flags change, so a window that was showing is shown
    // again.
    void setFlag(Qt::WindowType flag, bool on)
    {
        const bool visible = dialog()->isVisible();
        dialog()->setWindowFlag(flag, on);
        if (visible) {
            dialog()->show();
        }
    }
    bool setAttribute(const std::string& name, const char* value) override
    {
        DialogWidget* d = dialog();
        if (name == "TITLE") {
            d->setWindowTitle(iupQ(value));
            return true;
        }
        // SIZE is in character units, a quarter of the character width and an eighth of its
        // height: "80x20" with 8x16 characters gives 160x40 pixels. A part that is not positive
        // takes the size hint's value.
        if (name == "RASTERSIZE" || name == "SIZE") {
            // A null value is not stored, so the next first show may still apply the natural size.
            if (value == nullptr) {  // back to the natural size
                d->resize(d->sizeHint());
                return true;
            }
            int w = -1, h = -1;
            iupParseSize(value, &w, &h);
            if (name == "SIZE") {
                int cw, ch;
                iupCharSize(d, &cw, &ch);
                w = w > 0 ? w * cw / 4 : w;
                h = h > 0 ? h * ch / 8 : h;
            }
            // Storing the value stops prepare from replacing it with the natural size.
            attributes[name] = StoredAttribute{value ? value : "", nullptr, false};
            const QSize hint = d->sizeHint();
            d->resize(w > 0 ? w : hint.width(), h > 0 ? h : hint.height());
            return true;
        }
        if (name == "RESIZE") {
            // Stored for prepare, which fixes the size when the value is not yes; the size grip is
            // turned off whatever the value.
            attributes[name] = StoredAttribute{value ? value : "", nullptr, false};
            d->setSizeGripEnabled(false);
            return true;
        }
        if (name == "MAXBOX") {
            // A null value means on, the default for the box.
            setFlag(Qt::WindowMaximizeButtonHint, value == nullptr || iupIsYes(value));
            return true;
        }
        if (name == "MINBOX") {
            setFlag(Qt::WindowMinimizeButtonHint, value == nullptr || iupIsYes(value));
            return true;
        }
        if (name == "TOPMOST") {
            setFlag(Qt::WindowStaysOnTopHint, iupIsYes(value));
            return true;
        }
        if (name == "ICON") {
            d->setWindowIcon(iupImageIcon(value));
            return true;
        }
        if (name == "MENU") {
            // Any earlier menu bar is deleted first; a value naming no menu leaves the dialog with
            // none.
            Ihandle* menu = iupNamedOrHandle(value);
            delete menuBar;
            menuBar = nullptr;
            if (menu != nullptr) {
                menuBar = new QMenuBar(d);
                iupMenuFillBar(menu, menuBar);
                layout->setMenuBar(menuBar);
            }
            return true;
        }
        if (name == "PARENTDIALOG") {
            Ihandle* parentDialog = iupNamedOrHandle(value);
            QWidget* p = parentDialog != nullptr ? parentDialog->control() : nullptr;
            // Skips a request to parent the dialog to itself.
            if (p != d) {
                // A window over another is that window's dialog for the
                // window system: kept above it and without the minimise and
                // maximise boxes a window manager gives a main window.
                Qt::WindowFlags flags = d->windowFlags() & ~Qt::WindowType_Mask;
                flags |= p != nullptr ? Qt::Dialog : Qt::Window;
                d->setParent(p, flags);
                // Takes effect only once both native windows exist; otherwise showAt ties them
                // before showing.
                tieToParent();
            }
            return true;
        }
        if (name == "PLACEMENT") {
            // A hidden dialog applies the placement at its next first show.
            attributes[name] = StoredAttribute{value ? value : "", nullptr, false};
            if (d->isVisible()) {
                place();
            }
            return true;
        }
        if (name == "MARGIN" || name == "GAP" || name == "ALIGNMENT" || name == "EXPAND" ||
            name == "SHRINK" || name == "LAYOUTDRAG" || name == "DEFAULTENTER" ||
            name == "DEFAULTESC" || name == "STARTFOCUS" || name == "MENUBOX" || name == "BORDER" ||
            name == "DROPFILESTARGET" || name == "SHOWNOFOCUS") {
            return false;  // stored, read when needed
        }
        return Ihandle_::setAttribute(name, value);
    }
    bool getAttribute(const std::string& name, std::string& out) override
    {
        DialogWidget* d = dialog();
        if (name == "TITLE") {
            out = iupS(d->windowTitle());
            return true;
        }
        if (name == "MAXIMIZED" || name == "MINIMIZED") {
            // Reported as "YES" or "NO".
            const bool on = name == "MAXIMIZED" ? d->isMaximized() : d->isMinimized();
            out = on ? "YES" : "NO";
            return true;
        }
        if (name == "SCREENPOSITION") {
            const QPoint p = d->pos();
            // Gives the window's position as "x,y", for example "100,50".
            out = std::to_string(p.x()) + "," + std::to_string(p.y());
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }
    void place()
    {
        // Compared without case; any other value, NORMAL included, leaves the window as shown.
        const char* p = stored("PLACEMENT");
        if (p && strcasecmp(p, "MAXIMIZED") == 0) {
            dialog()->showMaximized();
        } else if (p && strcasecmp(p, "MINIMIZED") == 0) {
            dialog()->showMinimized();
        } else if (p && strcasecmp(p, "FULL") == 0) {
            dialog()->showFullScreen();
        }
    }
    void prepare()
    {
        // Walks the tree with a stack: each handle gets beforeShow and is marked mapped before its
        // children, so every descendant is ready before the window appears.
        std::vector<Ihandle*> pending{this};
        while (!pending.empty()) {
            Ihandle* e = pending.back();
            pending.pop_back();
            e->beforeShow();
            e->mapped = true;
            pending.insert(pending.end(), e->children.begin(), e->children.end());
        }
        // Runs once: on the first show a dialog with no stored RASTERSIZE or SIZE takes its
        // natural size.
        if (!sized) {
            sized = true;
            if (stored("RASTERSIZE") == nullptr && stored("SIZE") == nullptr) {
                dialog()->adjustSize();
            }
        }
        // A RESIZE that is stored and not yes pins the size to at least the current size and the
        // hint: 300x200 now with a 320x180 hint fixes it at 320x200.
        if (stored("RESIZE") && !storedYes("RESIZE")) {
            dialog()->setFixedSize(dialog()->size().expandedTo(dialog()->sizeHint()));
        }
    }
    // The window system learns the parent as the transient parent of the
    // dialog's native window; a window made before its parent was set
    // would otherwise not know it, and a click on the parent would hide it.
    void tieToParent()
    {
        DialogWidget* d = dialog();
        QWidget* parent = d->parentWidget();
        // Does nothing until both native windows are created; showAt forces them with winId.
        if (parent == nullptr || !parent->window()->testAttribute(Qt::WA_WState_Created) ||
            !d->testAttribute(Qt::WA_WState_Created)) {
            return;
        }
        if (QWindow* window = d->windowHandle()) {
            window->setTransientParent(parent->window()->windowHandle());
        }
    }
    // A window opens wholly on the screen it opens on: its size (frame
    // included) held to the screen's free area and its corner moved onto
    // it, since a size stored on a larger screen would put the title bar
    // and the menus out of reach.
    void fitOnScreen(int x, int y)
    {
        DialogWidget* d = dialog();
        // Frame thickness is the frame size minus the client size: 810x630 against 800x600 gives
        // 10x30.
        const QSize frame = d->frameGeometry().size() - d->size();
        // The screen is the one under the centre of the requested rectangle, else the widget's
        // screen, else the primary one.
        QScreen* screen =
            QGuiApplication::screenAt(QPoint(x + d->width() / 2, y + d->height() / 2));
        if (screen == nullptr) {
            screen = d->screen() != nullptr ? d->screen() : QGuiApplication::primaryScreen();
        }
        if (screen == nullptr) {
            d->move(x, y);
            return;
        }
        const QRect area = screen->availableGeometry();
        // The fit works on frame-inclusive sizes, with the minimum size widened by the frame the
        // same way.
        const kov_Rect fitted =
            kov_fitWindow({x, y, d->width() + frame.width(), d->height() + frame.height()},
                          {area.x(), area.y(), area.width(), area.height()},
                          d->minimumWidth() + frame.width(), d->minimumHeight() + frame.height());
        // The frame is taken off again to get a client size for resize.
        const QSize size(fitted.width - frame.width(), fitted.height - frame.height());
        if (size != d->size()) {
            d->resize(size);
        }
        d->move(fitted.x, fitted.y);
    }
    void showAt(int x, int y)
    {
        prepare();
        DialogWidget* d = dialog();
        if (d->parentWidget() != nullptr) {
            // Forces both native windows into being so the transient parent is set before the
            // window is shown.
            d->parentWidget()->window()->winId();
            d->winId();
            tieToParent();
        }
        // Only a dialog that was hidden is positioned; one already visible is only raised and
        // activated.
        const bool first = !d->isVisible();
        d->show();
        if (first) {
            QWidget* anchor = d->parentWidget();
            // Positions are measured in the parent's frame, else the primary screen's free area,
            // else a fixed 1024x768 area.
            QRect area = anchor ? anchor->frameGeometry()
                                : (QGuiApplication::primaryScreen()
                                       ? QGuiApplication::primaryScreen()->availableGeometry()
                                       : QRect(0, 0, 1024, 768));
            QPoint at = d->pos();
            const QSize s = d->frameGeometry().size();
            // Maps a position code to a coordinate along one axis; the centre codes, mouse
            // position included, centre the frame. With area x 0, width 1920 and frame width 800,
            // the span is 1120, the centre 560 and the right edge 1120. Other values are taken as
            // absolute coordinates.
            auto position = [&](int v, bool horizontal) {
                const int start = horizontal ? area.x() : area.y();
                const int span = horizontal ? area.width() - s.width() : area.height() - s.height();
                if (v == IUP_CENTER || v == IUP_CENTERPARENT || v == IUP_MOUSEPOS) {
                    return start + span / 2;
                }
                if (v == IUP_LEFT) {
                    return start;
                }
                if (v == IUP_RIGHT) {
                    return start + span;
                }
                if (v == IUP_CURRENT) {
                    return horizontal ? at.x() : at.y();
                }
                return v;
            };
            if (!opened) {
                // Once: shown again, it keeps what the user made of it.
                opened = true;
                fitOnScreen(position(x, true), position(y, false));
            } else {
                // Later first shows move without fitting, so a size the user chose is kept.
                d->move(position(x, true), position(y, false));
            }
            // Applied after positioning so a maximised or full-screen placement overrides the
            // move.
            place();
        }
        d->raise();
        d->activateWindow();
    }

    QVBoxLayout* layout;
    // Parented to the dialog widget; MENU deletes it before making a new one.
    QMenuBar* menuBar = nullptr;
    bool sized = false;
    bool opened = false;  // shown once: fitted on its screen then
};

void DialogWidget::closeEvent(QCloseEvent* event)
{
    // The close box asks CLOSE_CB: IUP_IGNORE keeps the window.
    const int result = owner->destroyed ? IUP_DEFAULT : owner->call("CLOSE_CB");
    if (result == IUP_IGNORE || owner->destroyed) {
        event->ignore();
        return;
    }
    event->accept();
}

void DialogWidget::reject()
{
    // Escape presses the DEFAULTESC button. Without one, a dialog opened over
    // another (PARENTDIALOG) takes it as its close box, as desktop dialogs
    // do: CLOSE_CB decides what happens. A program's main window (no parent
    // dialog) is never closed by a stray Escape.
    if (Ihandle* button = iupNamedOrHandle(owner->stored("DEFAULTESC"))) {
        // A DEFAULTESC handle that is not a button does nothing, but Escape is still consumed.
        if (auto* b = qobject_cast<QAbstractButton*>(button->control())) {
            b->click();
        }
        return;
    }
    // Escape with no DEFAULTESC closes only a dialog that has a parent, through closeEvent and
    // CLOSE_CB.
    if (parentWidget() != nullptr && !owner->destroyed) {
        close();
    }
}

void DialogWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // SHOW_CB runs after Qt's own show handling.
    owner->call("SHOW_CB", IUP_SHOW);
}

void DialogWidget::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The window this one was opened over takes the keyboard back: without a
    // window manager to hand it on, no window would be active and the
    // window's shortcuts (its menu mnemonics among them) would not answer.
    if (QWidget* over = parentWidget();
        over != nullptr && over->window()->isVisible() &&
        (QApplication::activeWindow() == nullptr || QApplication::activeWindow() == this)) {
        over->window()->activateWindow();
    }
    // No SHOW_CB once the owner is destroyed, but iupDialogHidden is told in every case.
    if (!owner->destroyed) {
        owner->call("SHOW_CB", IUP_HIDE);
    }
    iupDialogHidden();
}

void DialogWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // RESIZE_CB receives the client width and height.
    owner->call("RESIZE_CB", width(), height());
}

void DialogWidget::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Maximised is checked before minimised; any other state change reports a restore.
    if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized()) {
            owner->call("SHOW_CB", IUP_MAXIMIZE);
        } else if (isMinimized()) {
            owner->call("SHOW_CB", IUP_MINIMIZE);
        } else {
            owner->call("SHOW_CB", IUP_RESTORE);
        }
    }
}

}  // namespace

Ihandle* IupDialog(Ihandle* child)
{
    Ihandle* d = new Dialog();
    if (child != nullptr) {
        // A null child leaves the dialog empty for a later append.
        IupAppend(d, child);
    }
    return d;
}

// IUP_CURRENT on both axes; IupShowXY turns it into centring for a hidden dialog.
int IupShow(Ihandle* ih) { return IupShowXY(ih, IUP_CURRENT, IUP_CURRENT); }

int IupShowXY(Ihandle* ih, int x, int y)
{
    if (ih == nullptr || ih->destroyed) {
        return IUP_ERROR;
    }
    // Any other handle has its widget shown, with no positioning or callbacks.
    if (ih->kind != "dialog") {
        if (ih->control() != nullptr) {
            ih->control()->show();
        }
        return IUP_NOERROR;
    }
    auto* d = static_cast<Dialog*>(ih);
    // IUP_CURRENT on a hidden dialog means centring; on a visible one showAt does not move it.
    d->showAt(x == IUP_CURRENT && !d->dialog()->isVisible() ? IUP_CENTER : x,
              y == IUP_CURRENT && !d->dialog()->isVisible() ? IUP_CENTER : y);
    return IUP_NOERROR;
}

int IupHide(Ihandle* ih)
{
    if (ih == nullptr || ih->destroyed || ih->control() == nullptr) {
        return IUP_ERROR;
    }
    // Hiding fires hideEvent, which sends SHOW_CB IUP_HIDE and ends any popup loop on this dialog.
    ih->control()->hide();
    return IUP_NOERROR;
}

int IupPopup(Ihandle* ih, int x, int y)
{
    if (ih == nullptr || ih->destroyed) {
        return IUP_ERROR;
    }
    if (ih->kind == "filedlg") {
        return iupSeamFileDialog(ih);
    }
    if (ih->kind == "menu") {
        return iupSeamMenu(ih, x, y);
    }
    if (ih->kind != "dialog") {
        return IUP_ERROR;
    }
    // In a scripted run the script clicks the dialog's buttons.
    if (iupSeamScripted()) {
        return iupSeamDialog(ih);
    }
    // Modal until the dialog is hidden (or destroyed).
    auto* d = static_cast<Dialog*>(ih);
    // QPointer turns null if the widget is deleted while the loop runs, so the cleanup below can
    // test it.
    QPointer<DialogWidget> w = d->dialog();
    w->setWindowModality(Qt::ApplicationModal);
    d->showAt(x, y);
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Quits the loop when the dialog hides; returning false lets the hide event go on to the
    // widget.
    struct Watch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide) {
                loop->quit();
            }
            return false;
        }
    } watch;
    watch.loop = &loop;
    w->installEventFilter(&watch);
    // If a callback during showAt already hid or destroyed the dialog, the loop is skipped rather
    // than waiting on it.
    if (w->isVisible() && !ih->destroyed) {
        loop.exec();
    }
    // Modality is reset only when the widget still exists.
    if (w) {
        w->removeEventFilter(&watch);
        w->setWindowModality(Qt::NonModal);
    }
    // Returns IUP_NOERROR however the dialog was closed.
    return IUP_NOERROR;
}
