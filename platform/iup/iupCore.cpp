// The element record, handle names, attributes, callbacks, the element tree
// and the main loop.
#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "iupInternal.h"

namespace {

// Holds the state every element shares: the Ihandle_ base that links an element to its Qt widget
// and its stored attributes, plus tables of handle names, globals, named functions and every
// element made. Setting an attribute lets the element apply it and then stores it; SIZE,
// RASTERSIZE and EXPAND are stored first and combined by applyGeometry. Reading asks the element
// for a live value before the stored one. IupOpen must come before any widget, and IupClose
// destroys dialogs, runs deferred deletes and frees all elements. handleNames maps each name to
// one element, which lists its names back.
std::map<std::string, Ihandle*> handleNames;
// Globals set by the program; a stored one wins over the live value IupGetGlobal works out for a
// known name.
std::map<std::string, StoredAttribute> globals;
// Keeps live global values, so a returned char* stays valid until the same name is read again.
std::map<std::string, std::string> globalReadBack;
// Named callbacks from IupSetFunction; the control constructors look up ACTION names here.
std::map<std::string, Icallback> functions;
std::vector<Ihandle*>
    allElements;  // freed at IupClose: callbacks may still hold a destroyed element
// Running main loops, innermost last; IupExitLoop ends only the last one.
std::vector<QEventLoop*> loops;
QApplication* ownApplication = nullptr;
// Used when IupOpen gets no argc and argv; kept static because QApplication goes on referring to
// them.
int ownArgc = 1;
char ownArgv0[] = "kovra";
char* ownArgv[] = {ownArgv0, nullptr};
bool opened = false;

// Name of the dynamic property that holds the address of a widget's element, read back by
// iupFindHandle.
const char* WIDGET_PROPERTY = "iupHandle";

bool isGeometryAttribute(const std::string& name)
{
    return name == "SIZE" || name == "RASTERSIZE" || name == "EXPAND";
}

}  // namespace

// ---- the element record ---------------------------------------------------

Ihandle_::Ihandle_(const char* k) : kind(k) { iupRegisterKind(this); }

// Frees the widget too, if one is still held.
Ihandle_::~Ihandle_() { destroyControl(); }

void Ihandle_::destroyControl()
{
    // The widget is hidden so it vanishes at once. The property is cleared so iupFindHandle cannot
    // reach this element through a widget awaiting deletion, and deletion is deferred to the event
    // loop.
    if (widget) {
        widget->hide();
        widget->setProperty(WIDGET_PROPERTY, QVariant());
        widget->deleteLater();
        widget = nullptr;
    }
}

void Ihandle_::setControl(QWidget* w)
{
    widget = w;
    if (w != nullptr) {
        // The element's address is kept as an integer in a QVariant.
        w->setProperty(WIDGET_PROPERTY, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    }
}

void Ihandle_::replaceControl(QWidget* w)
{
    // The old widget's layout slot, alignment, visibility, enabled state and tooltip pass to the
    // new one. Then the old widget is unlinked from the element and deleted later.
    QWidget* old = widget.data();
    setControl(w);
    if (old == nullptr) {
        return;
    }
    if (QWidget* holder = old->parentWidget()) {
        w->setParent(holder);
        if (QLayout* layout = holder->layout()) {
            // The alignment is read before replaceWidget, because the old layout item is gone
            // afterwards.
            const Qt::Alignment alignment = [&] {
                for (int i = 0; i < layout->count(); ++i) {
                    if (layout->itemAt(i)->widget() == old) {
                        return layout->itemAt(i)->alignment();
                    }
                }
                return Qt::Alignment();
            }();
            // replaceWidget hands back the old layout item, which the caller owns, or null when
            // old was not in this layout.
            delete layout->replaceWidget(old, w);
            layout->setAlignment(w, alignment);
        }
        // isHidden is false for a widget never explicitly hidden, so a widget in a window not yet
        // shown counts as shown, and the new one follows it.
        w->setVisible(old->isVisible() || !old->isHidden());
    }
    w->setEnabled(old->isEnabled());
    w->setToolTip(old->toolTip());
    old->setProperty(WIDGET_PROPERTY, QVariant());
    old->hide();
    old->deleteLater();
    // Stored SIZE, RASTERSIZE and EXPAND are applied again to the new widget.
    applyGeometry();
}

const char* Ihandle_::stored(const char* name) const
{
    auto it = attributes.find(name);
    if (it == attributes.end()) {
        return nullptr;
    }
    // A value from IupSetAttribute may be the caller's own pointer, returned as it was given; null
    // means never set.
    return it->second.isPointer ? static_cast<const char*>(it->second.pointer)
                                : it->second.text.c_str();
}

bool Ihandle_::storedYes(const char* name, bool otherwise) const
{
    const char* value = stored(name);
    // otherwise is the answer when the attribute was never set.
    return value == nullptr ? otherwise : iupIsYes(value);
}

bool Ihandle_::expandsHorizontally() const
{
    const char* e = stored("EXPAND");
    if (e == nullptr) {
        // A fill with no EXPAND grows along its parent's direction only; any other element with no
        // EXPAND does not grow. HORIZONTALFREE counts the same as HORIZONTAL.
        return kind == "fill" ? parent && parent->direction() == Qt::Horizontal : false;
    }
    return iupIsYes(e) || strcasecmp(e, "HORIZONTAL") == 0 || strcasecmp(e, "HORIZONTALFREE") == 0;
}

bool Ihandle_::expandsVertically() const
{
    const char* e = stored("EXPAND");
    if (e == nullptr) {
        return kind == "fill" ? parent && parent->direction() == Qt::Vertical : false;
    }
    return iupIsYes(e) || strcasecmp(e, "VERTICAL") == 0 || strcasecmp(e, "VERTICALFREE") == 0;
}

void Ihandle_::applyGeometry()
{
    QWidget* w = widget.data();
    // A dialog sizes its own window, so layout hints are not applied to it here.
    if (w == nullptr || kind == "dialog") {
        return;
    }
    int width = -1, height = -1;
    if (const char* raster = stored("RASTERSIZE")) {
        iupParseSize(raster, &width, &height);
    }
    // SIZE is in quarters of a character width and eighths of a character height, and it overrides
    // RASTERSIZE where it gives a part. SIZE=40x12 with an 8x16 pixel character gives 80x24
    // pixels.
    if (const char* size = stored("SIZE")) {
        int cw = 0, ch = 0, sw = -1, sh = -1;
        iupCharSize(w, &cw, &ch);
        if (iupParseSize(size, &sw, &sh)) {
            if (sw >= 0) {
                width = sw * cw / 4;
            }
            if (sh >= 0) {
                height = sh * ch / 8;
            }
        }
    }
    const bool growH = expandsHorizontally(), growV = expandsVertically();
    const bool container = acceptsChildren();
    // A container without EXPAND follows its children (Qt's Preferred); a
    // control keeps its natural size unless told to expand.
    auto policy = [container](bool grow, bool told) {
        if (grow) {
            return QSizePolicy::Expanding;
        }
        return container && !told ? QSizePolicy::Preferred : QSizePolicy::Fixed;
    };
    const bool told = stored("EXPAND") != nullptr;
    QSizePolicy::Policy vertical = policy(growV, told);
    // A label that wraps its words is as tall as its text at the width it
    // is given: its natural height, worked out for a guessed width, is no
    // ceiling, or a long text would be cut at that guess's line count.
    if (const auto* label = qobject_cast<const QLabel*>(w);
        label != nullptr && label->wordWrap() && vertical == QSizePolicy::Fixed) {
        vertical = QSizePolicy::Minimum;
    }
    w->setSizePolicy(policy(growH, told), vertical);
    // The limits are reset before new ones are set, so a removed SIZE leaves no old bound behind.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (width >= 0) {
        w->setMinimumWidth(width);
        // A control that does not grow gets its size as both minimum and maximum; a growing
        // element or a container gets it only as a minimum.
        if (!growH && !container) {
            w->setMaximumWidth(width);
        }
    }
    if (height >= 0) {
        w->setMinimumHeight(height);
        if (!growV && !container) {
            w->setMaximumHeight(height);
        }
    }
    if (parent != nullptr) {
        parent->childAdded(nullptr, -1);  // let the container settle alignment
    }
}

// Returns true when the name was handled, and the caller then stores a copy of the value; false
// lets the caller store it as plain data.
bool Ihandle_::setAttribute(const std::string& name, const char* value)
{
    QWidget* w = widget.data();
    if (isGeometryAttribute(name)) {
        // stored by the caller first; apply once the value is there
        return true;
    }
    // Without a widget nothing else can be applied, so false sends the value to plain storage.
    if (w == nullptr) {
        return false;
    }
    if (name == "ACTIVE") {
        // A null value counts as YES for ACTIVE and VISIBLE.
        w->setEnabled(value == nullptr || iupIsYes(value));
        return true;
    }
    if (name == "VISIBLE") {
        w->setVisible(value == nullptr || iupIsYes(value));
        return true;
    }
    if (name == "TIP") {
        w->setToolTip(iupQ(value));
        return true;
    }
    if (name == "CANFOCUS") {
        // A given value that is not yes removes focus; null or yes gives StrongFocus.
        w->setFocusPolicy(value != nullptr && !iupIsYes(value) ? Qt::NoFocus : Qt::StrongFocus);
        return true;
    }
    if (name == "FONT") {
        // "Family, Bold Italic 10" or "Family 10"
        QFont font = w->font();
        if (value != nullptr) {
            QString text = iupQ(value);
            // Without a comma no family is set and every word is read as a style or size, so
            // "Courier 12" sets only the size 12.
            const int comma = text.indexOf(',');
            QString family = comma >= 0 ? text.left(comma).trimmed() : QString();
            QString rest = comma >= 0 ? text.mid(comma + 1) : text;
            if (!family.isEmpty()) {
                font.setFamily(family);
            }
            for (const QString& word : rest.split(' ', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int size = word.toInt(&ok);
                if (ok && size > 0) {
                    font.setPointSize(size);
                } else if (word.compare("Bold", Qt::CaseInsensitive) == 0) {
                    font.setBold(true);
                } else if (word.compare("Italic", Qt::CaseInsensitive) == 0) {
                    font.setItalic(true);
                } else if (word.compare("Underline", Qt::CaseInsensitive) == 0) {
                    font.setUnderline(true);
                }
            }
        }
        // A null value resets to the default font. The words only turn styles on, so a font that
        // is already bold stays bold.
        w->setFont(value == nullptr ? QFont() : font);
        applyGeometry();
        return true;
    }
    if (name == "FONTSTYLE") {
        QFont font = w->font();
        const QString style = iupQ(value);
        // FONTSTYLE sets bold and italic afresh: a style without "Bold" turns bold off.
        font.setBold(style.contains("Bold", Qt::CaseInsensitive));
        font.setItalic(style.contains("Italic", Qt::CaseInsensitive));
        w->setFont(font);
        return true;
    }
    if (name == "FONTSIZE") {
        QFont font = w->font();
        if (value != nullptr && std::atoi(value) > 0) {
            font.setPointSize(std::atoi(value));
        }
        w->setFont(font);
        applyGeometry();
        return true;
    }
    if (name == "FGCOLOR" || name == "BGCOLOR") {
        int r, g, b;
        QPalette palette = w->palette();
        const bool fg = name == "FGCOLOR";
        // An unparsable color leaves the palette unchanged. A background color also turns on
        // autoFillBackground, so the window color is painted.
        if (iupParseColor(value, &r, &g, &b)) {
            if (fg) {
                palette.setColor(QPalette::WindowText, QColor(r, g, b));
                palette.setColor(QPalette::Text, QColor(r, g, b));
                palette.setColor(QPalette::ButtonText, QColor(r, g, b));
            } else {
                palette.setColor(QPalette::Window, QColor(r, g, b));
                palette.setColor(QPalette::Base, QColor(r, g, b));
                w->setAutoFillBackground(true);
            }
            w->setPalette(palette);
        }
        return true;
    }
    if (name == "MINSIZE" || name == "MAXSIZE") {
        int width = -1, height = -1;
        // Both take pixel "WxH". A missing minimum part becomes 0, and a missing or non-positive
        // maximum part means no limit.
        iupParseSize(value, &width, &height);
        if (name == "MINSIZE") {
            w->setMinimumSize(std::max(width, 0), std::max(height, 0));
        } else {
            w->setMaximumSize(width > 0 ? width : QWIDGETSIZE_MAX,
                              height > 0 ? height : QWIDGETSIZE_MAX);
        }
        return true;
    }
    if (name == "CURSOR") {
        const QString c = iupQ(value).toUpper();
        // Any unknown or null name gives the arrow.
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (c == "RESIZE_NS") {
            shape = Qt::SizeVerCursor;
        } else if (c == "RESIZE_WE") {
            shape = Qt::SizeHorCursor;
        } else if (c == "HAND") {
            shape = Qt::PointingHandCursor;
        } else if (c == "BUSY") {
            shape = Qt::BusyCursor;
        } else if (c == "MOVE") {
            shape = Qt::SizeAllCursor;
        } else if (c == "TEXT") {
            shape = Qt::IBeamCursor;
        } else if (c == "CROSS") {
            shape = Qt::CrossCursor;
        }
        w->setCursor(shape);
        return true;
    }
    return false;
}

bool Ihandle_::getAttribute(const std::string& name, std::string& out)
{
    QWidget* w = widget.data();
    if (w == nullptr) {
        return false;
    }
    if (name == "ACTIVE") {
        out = w->isEnabled() ? "YES" : "NO";
        return true;
    }
    if (name == "VISIBLE") {
        out = w->isVisible() ? "YES" : "NO";
        return true;
    }
    if (name == "RASTERSIZE" || name == "CLIENTSIZE" || name == "NATURALSIZE") {
        // RASTERSIZE and CLIENTSIZE both report the widget's present size, and NATURALSIZE reports
        // its size hint.
        const QSize s = name == "NATURALSIZE" ? w->sizeHint() : w->size();
        out = std::to_string(s.width()) + "x" + std::to_string(s.height());
        return true;
    }
    if (name == "SCREENPOSITION") {
        const QPoint p = w->mapToGlobal(QPoint(0, 0));
        out = std::to_string(p.x()) + "," + std::to_string(p.y());
        return true;
    }
    if (name == "POSITION") {
        out = std::to_string(w->x()) + "," + std::to_string(w->y());
        return true;
    }
    if (name == "CHARSIZE") {
        int cw, ch;
        iupCharSize(w, &cw, &ch);
        out = std::to_string(cw) + "x" + std::to_string(ch);
        return true;
    }
    if (name == "HASFOCUS") {
        out = w->hasFocus() ? "YES" : "NO";
        return true;
    }
    if (name == "TIP") {
        out = iupS(w->toolTip());
        return true;
    }
    if (name == "WID") {
        // winId gives the native window id, creating a native window for the widget if it has
        // none.
        out = std::to_string(static_cast<unsigned long long>(w->winId()));
        return true;
    }
    return false;
}

// Every element is kept here until IupClose, so a pointer held elsewhere stays valid after
// IupDestroy.
void iupRegisterKind(Ihandle* ih) { allElements.push_back(ih); }

Ihandle* iupFindHandle(QObject* object)
{
    // The walk goes up QObject parents until one carries the property, so a child widget inside a
    // control resolves to its element. A destroyed element's entry is passed over and the walk
    // goes on; a window without the property ends it.
    for (QObject* o = object; o != nullptr; o = o->parent()) {
        const QVariant v = o->property(WIDGET_PROPERTY);
        if (v.isValid()) {
            Ihandle* ih = reinterpret_cast<Ihandle*>(v.value<quintptr>());
            if (ih != nullptr && !ih->destroyed) {
                return ih;
            }
        }
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && !v.isValid()) {
            return nullptr;
        }
    }
    return nullptr;
}

// ---- small text helpers -----------------------------------------------------

QString iupQ(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

std::string iupS(const QString& text) { return text.toUtf8().toStdString(); }

bool iupIsYes(const char* value)
{
    // Accepts YES, ON, 1 and TRUE in any case; null and any other text count as no.
    return value != nullptr && (strcasecmp(value, "YES") == 0 || strcasecmp(value, "ON") == 0 ||
                                strcasecmp(value, "1") == 0 || strcasecmp(value, "TRUE") == 0);
}

bool iupParseSize(const char* value, int* w, int* h)
{
    *w = -1;
    *h = -1;
    if (value == nullptr) {
        return false;
    }
    // "200x100" gives 200 and 100, "x50" gives -1 and 50, "200x" or "200" gives 200 and -1. Only
    // null or an empty value returns false.
    const char* x = std::strpbrk(value, "xX");
    if (x == nullptr) {
        if (*value == '\0') {
            return false;
        }
        *w = std::atoi(value);
        return true;
    }
    if (x != value) {
        *w = std::atoi(value);
    }
    if (x[1] != '\0') {
        *h = std::atoi(x + 1);
    }
    return true;
}

bool iupParseColor(const char* value, int* r, int* g, int* b)
{
    if (value == nullptr) {
        return false;
    }
    // Takes "#RRGGBB" in hex or three decimal numbers: "#FF8000" gives 255 128 0, and "10 20 30"
    // gives 10 20 30.
    if (value[0] == '#' && std::strlen(value) == 7) {
        const long v = std::strtol(value + 1, nullptr, 16);
        *r = static_cast<int>((v >> 16) & 0xFF), *g = static_cast<int>((v >> 8) & 0xFF),
        *b = static_cast<int>(v & 0xFF);
        return true;
    }
    return std::sscanf(value, "%d %d %d", r, g, b) == 3;
}

std::string iupColorText(int r, int g, int b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d %d %d", r, g, b);
    return text;
}

void iupCharSize(QWidget* widget, int* w, int* h)
{
    // Without a widget the application font is measured; both results are at least 1.
    const QFontMetrics metrics(widget != nullptr ? widget->font() : QApplication::font());
    *w = std::max(1, metrics.averageCharWidth());
    *h = std::max(1, metrics.height());
}

QString iupTitle(const char* title) { return iupQ(title); }

Ihandle* iupNamedOrHandle(const char* value)
{
    if (value == nullptr) {
        return nullptr;
    }
    // A value is first looked up as a handle name.
    if (Ihandle* ih = IupGetHandle(value)) {
        return ih;
    }
    for (Ihandle* ih : allElements) {  // a handle passed as a pointer
        if (reinterpret_cast<const char*>(ih) == value && !ih->destroyed) {
            return ih;
        }
    }
    return nullptr;
}

bool iupHeadless()
{
    // True on Qt's offscreen and minimal platforms, where no window is shown on screen.
    return QGuiApplication::platformName() == "offscreen" ||
           QGuiApplication::platformName() == "minimal";
}

// ---- system ---------------------------------------------------------------

int IupOpen(int* argc, char*** argv)
{
    if (opened) {
        // A second call changes nothing and reports IUP_OPENED.
        return IUP_OPENED;
    }
    // An existing QApplication is used as it is. ownApplication is set only when one is made here,
    // so IupClose deletes only that one.
    if (QApplication::instance() == nullptr) {
        // Qt keeps references to argc/argv for the application's life.
        if (argc != nullptr && argv != nullptr && *argv != nullptr) {
            ownApplication = new QApplication(*argc, *argv);
        } else {
            ownApplication = new QApplication(ownArgc, ownArgv);
        }
    }
    // Closing the last window does not quit; loops end through IupExitLoop or iupDialogHidden.
    QApplication::setQuitOnLastWindowClosed(false);
    iupInstallEventFilter();
    opened = true;
    return IUP_NOERROR;
}

void IupClose()
{
    if (!opened) {
        return;
    }
    // Destroying dialogs takes their whole trees with them; elements are marked destroyed but
    // still exist here.
    for (Ihandle* ih : allElements) {
        if (!ih->destroyed && ih->kind == "dialog") {
            IupDestroy(ih);
        }
    }
    // Runs the deleteLater requests made by destroyControl before the application can go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Only now are the element records freed, after their widgets are gone.
    for (Ihandle* ih : std::vector<Ihandle*>(allElements)) {
        delete ih;
    }
    allElements.clear();
    handleNames.clear();
    globals.clear();
    globalReadBack.clear();
    functions.clear();
    opened = false;
    delete ownApplication;
    ownApplication = nullptr;
}

int IupMainLoop()
{
    // Loops nest: each call runs until IupExitLoop or iupDialogHidden ends it, innermost first.
    QEventLoop loop;
    loops.push_back(&loop);
    loop.exec();
    loops.pop_back();
    return IUP_NOERROR;
}

int IupLoopStep()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return IUP_DEFAULT;
}

void IupExitLoop()
{
    if (!loops.empty()) {
        // Exit code 0; the loop's exec returns and IupMainLoop pops it.
        loops.back()->exit(0);
    }
}

void IupFlush()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void iupDialogHidden()
{
    // Outside a main loop there is nothing to end.
    if (loops.empty()) {
        return;
    }
    // The loop ends only once no live dialog is visible, for example after the last shown dialog
    // is hidden or destroyed.
    for (Ihandle* ih : allElements) {
        if (!ih->destroyed && ih->kind == "dialog" && ih->control() != nullptr &&
            ih->control()->isVisible()) {
            return;
        }
    }
    IupExitLoop();
}

int IupHelp(const char* url)
{
    if (url == nullptr || *url == '\0') {
        return -1;
    }
    // iupSeamLaunch gets the first chance; a true result counts as success.
    if (iupSeamLaunch(url)) {
        return 1;
    }
    QString target = iupQ(url);
    // Text holding "://" is opened as a URL, and anything else as a local file path. The result is
    // 1 on success and -1 on failure.
    const QUrl address = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(address) ? 1 : -1;
}

int IupExecute(const char* filename, const char* parameters)
{
    if (filename == nullptr || *filename == '\0') {
        return -1;
    }
    // "prog" with "-x a" gives "prog -x a"; empty or null parameters add nothing.
    const std::string what =
        std::string(filename) + (parameters && *parameters ? std::string(" ") + parameters : "");
    if (iupSeamLaunch(what.c_str())) {
        return 1;
    }
    // Parameters are split with shell-like quoting; null gives no arguments.
    return QProcess::startDetached(iupQ(filename), QProcess::splitCommand(iupQ(parameters))) ? 1
                                                                                             : -1;
}

// ---- attributes -------------------------------------------------------------

namespace {

void setGlobal(const char* name, const char* value, bool copy)
{
    if (name == nullptr) {
        return;
    }
    // A null value removes the global, so a known name goes back to its live value.
    if (value == nullptr) {
        globals.erase(name);
        return;
    }
    StoredAttribute a;
    // copy keeps a private string. Otherwise only the caller's pointer is kept, and it must stay
    // valid as long as the global is set.
    if (copy) {
        a.text = value;
    } else {
        a.pointer = value;
        a.isPointer = true;
    }
    globals[name] = a;
}

void setAttribute(Ihandle* ih, const char* name, const char* value, bool copy)
{
    if (name == nullptr) {
        return;
    }
    // A null element sets a global; a destroyed element ignores the call.
    if (ih == nullptr) {
        setGlobal(name, value, copy);
        return;
    }
    if (ih->destroyed) {
        return;
    }
    const std::string key = name;
    // Geometry is stored before applying, as it combines several attributes.
    const bool geometry = isGeometryAttribute(key);
    if (geometry) {
        if (value == nullptr) {
            ih->attributes.erase(key);
        } else {
            // Geometry values are always stored as copies, whatever copy says.
            ih->attributes[key] = StoredAttribute{value, nullptr, false};
        }
        // A dialog sizes its window itself (its size is not a layout hint).
        if (ih->kind == "dialog") {
            // A dialog applies SIZE and RASTERSIZE to its window through its own setAttribute.
            ih->setAttribute(key, value);
        } else {
            ih->applyGeometry();
        }
        return;
    }
    // A value the element handled is stored as a copy, even from IupSetAttribute, and null removes
    // the stored entry.
    if (ih->setAttribute(key, value)) {
        if (value == nullptr) {
            ih->attributes.erase(key);
        } else {
            ih->attributes[key] = StoredAttribute{value, nullptr, false};
        }
        return;
    }
    if (value == nullptr) {
        ih->attributes.erase(key);
        return;
    }
    // An unhandled name is kept as plain data, copied or as the caller's pointer.
    StoredAttribute a;
    if (copy) {
        a.text = value;
    } else {
        a.pointer = value;
        a.isPointer = true;
    }
    ih->attributes[key] = a;
}

std::string idName(const char* name, int id)
{
    // ("ITEM", 3) gives "ITEM3". A null name gives just "3", which List reads as item 3.
    return std::string(name ? name : "") + std::to_string(id);
}

}  // namespace

void IupSetAttribute(Ihandle* ih, const char* name, const char* value)
{
    setAttribute(ih, name, value, false);
}

void IupSetStrAttribute(Ihandle* ih, const char* name, const char* value)
{
    setAttribute(ih, name, value, true);
}

void IupSetfAttribute(Ihandle* ih, const char* name, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // The formatted text is cut at 1023 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    setAttribute(ih, name, text, true);
}

void IupSetInt(Ihandle* ih, const char* name, int value)
{
    setAttribute(ih, name, std::to_string(value).c_str(), true);
}

// Parses text like NAME=value, OTHER="a, b", FLAG. Commas, spaces, tabs and newlines separate
// entries, a quoted value may hold commas, and trailing spaces are trimmed from names and unquoted
// values. A name with no '=' is set to null, which removes it; each value is set as a copy.
Ihandle* IupSetAttributes(Ihandle* ih, const char* text)
{
    if (text == nullptr) {
        return ih;
    }
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n') {
            ++p;
        }
        if (!*p) {
            break;
        }
        std::string name;
        while (*p && *p != '=' && *p != ',') {
            name += *p++;
        }
        while (!name.empty() && name.back() == ' ') {
            name.pop_back();
        }
        std::string value;
        bool hasValue = false;
        if (*p == '=') {
            ++p;
            hasValue = true;
            while (*p == ' ') {
                ++p;
            }
            if (*p == '"') {
                ++p;
                while (*p && *p != '"') {
                    value += *p++;
                }
                if (*p == '"') {
                    ++p;
                }
            } else {
                while (*p && *p != ',') {
                    value += *p++;
                }
                while (!value.empty() && value.back() == ' ') {
                    value.pop_back();
                }
            }
        }
        if (!name.empty()) {
            setAttribute(ih, name.c_str(), hasValue ? value.c_str() : nullptr, true);
        }
    }
    return ih;
}

void IupSetStrAttributeId(Ihandle* ih, const char* name, int id, const char* value)
{
    setAttribute(ih, idName(name, id).c_str(), value, true);
}

void IupSetAttributeHandle(Ihandle* ih, const char* name, Ihandle* other)
{
    if (other == nullptr) {
        setAttribute(ih, name, nullptr, true);
        return;
    }
    // An element with no name gets one built from its address, so the attribute holds a name that
    // IupGetHandle resolves; the first name is the one used.
    if (other->names.empty()) {
        char generated[64];
        std::snprintf(generated, sizeof generated, "_IUP_NAME(%p)", static_cast<void*>(other));
        IupSetHandle(generated, other);
    }
    setAttribute(ih, name, other->names.front().c_str(), true);
}

char* IupGetAttribute(Ihandle* ih, const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (ih == nullptr) {
        return IupGetGlobal(name);
    }
    if (ih->destroyed) {
        return nullptr;
    }
    std::string live;
    // A live value is kept per name in readBack, so the pointer stays valid until the same name is
    // read again on this element.
    if (ih->getAttribute(name, live)) {
        std::string& kept = ih->readBack[name];
        kept = live;
        return kept.data();
    }
    auto it = ih->attributes.find(name);
    if (it == ih->attributes.end()) {
        return nullptr;
    }
    // A value stored by IupSetAttribute comes back as the caller's own pointer.
    if (it->second.isPointer) {
        return const_cast<char*>(static_cast<const char*>(it->second.pointer));
    }
    return it->second.text.data();
}

int IupGetInt(Ihandle* ih, const char* name)
{
    const char* value = IupGetAttribute(ih, name);
    if (value == nullptr) {
        return 0;
    }
    // YES, ON and TRUE give 1; any other text goes through atoi, so "12x5" gives 12 and "NO" gives
    // 0.
    if (strcasecmp(value, "YES") == 0 || strcasecmp(value, "ON") == 0 ||
        strcasecmp(value, "TRUE") == 0) {
        return 1;
    }
    return std::atoi(value);
}

int IupGetIntInt(Ihandle* ih, const char* name, int* i1, int* i2)
{
    const char* value = IupGetAttribute(ih, name);
    if (value == nullptr) {
        return 0;
    }
    int a = 0, b = 0;
    char separator = 0;
    // "640x480" sets 640 and 480 and returns 2, while "640" sets only i1 and returns 1. Any single
    // character may separate the numbers.
    const int n = std::sscanf(value, "%d%c%d", &a, &separator, &b);
    if (i1 != nullptr && n >= 1) {
        *i1 = a;
    }
    if (i2 != nullptr && n >= 3) {
        *i2 = b;
    }
    return n >= 3 ? 2 : (n >= 1 ? 1 : 0);
}

void IupSetGlobal(const char* name, const char* value) { setGlobal(name, value, false); }

void IupSetStrGlobal(const char* name, const char* value) { setGlobal(name, value, true); }

char* IupGetGlobal(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::string key = name;
    std::string live;
    bool known = true;
    // These names have live values; a global the program set under the same name wins over them.
    if (key == "DLGBGCOLOR") {
        const QColor c = QApplication::palette().color(QPalette::Window);
        live = iupColorText(c.red(), c.green(), c.blue());
    } else if (key == "DLGFGCOLOR") {
        const QColor c = QApplication::palette().color(QPalette::WindowText);
        live = iupColorText(c.red(), c.green(), c.blue());
    } else if (key == "SCREENSIZE" || key == "FULLSIZE") {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect r =
            screen ? (key == "SCREENSIZE" ? screen->availableGeometry() : screen->geometry())
                   : QRect(0, 0, 1024, 768);
        live = std::to_string(r.width()) + "x" + std::to_string(r.height());
    } else if (key == "CURSORPOS") {
        const QPoint p = QCursor::pos();
        live = std::to_string(p.x()) + "x" + std::to_string(p.y());
    } else if (key == "SYSTEM") {
        live = "Linux";
    } else if (key == "DRIVER") {
        live = "Qt";
    } else if (key == "DEFAULTFONT") {
        const QFont f = QApplication::font();
        live = iupS(f.family()) + ", " + std::to_string(f.pointSize());
    } else {
        known = false;
    }
    if (known && globals.count(key) == 0) {
        // The value is kept in globalReadBack so the returned pointer outlives this call.
        std::string& kept = globalReadBack[key];
        kept = live;
        return kept.data();
    }
    auto it = globals.find(key);
    if (it == globals.end()) {
        return nullptr;
    }
    if (it->second.isPointer) {
        return const_cast<char*>(static_cast<const char*>(it->second.pointer));
    }
    return it->second.text.data();
}

// ---- names, callbacks, functions -------------------------------------------------

Ihandle* IupSetHandle(const char* name, Ihandle* ih)
{
    // A name belongs to one element, and setting it again moves it and returns the element that
    // had it. A null or destroyed ih only frees the name, and an element may hold several names.
    if (name == nullptr || *name == '\0') {
        return nullptr;
    }
    Ihandle* old = nullptr;
    auto it = handleNames.find(name);
    if (it != handleNames.end()) {
        old = it->second;
        auto& n = old->names;
        n.erase(std::remove(n.begin(), n.end(), std::string(name)), n.end());
        handleNames.erase(it);
    }
    if (ih != nullptr && !ih->destroyed) {
        handleNames[name] = ih;
        ih->names.push_back(name);
    }
    return old;
}

Ihandle* IupGetHandle(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    auto it = handleNames.find(name);
    return it == handleNames.end() ? nullptr : it->second;
}

Icallback IupSetCallback(Ihandle* ih, const char* name, Icallback func)
{
    if (ih == nullptr || name == nullptr) {
        return nullptr;
    }
    // Returns the previous callback; a null func removes the entry.
    Icallback old = IupGetCallback(ih, name);
    if (func == nullptr) {
        ih->callbacks.erase(name);
    } else {
        ih->callbacks[name] = func;
    }
    return old;
}

Icallback IupGetCallback(Ihandle* ih, const char* name)
{
    if (ih == nullptr || name == nullptr) {
        return nullptr;
    }
    auto it = ih->callbacks.find(name);
    return it == ih->callbacks.end() ? nullptr : it->second;
}

Icallback IupSetFunction(const char* name, Icallback func)
{
    if (name == nullptr) {
        return nullptr;
    }
    Icallback old = IupGetFunction(name);
    if (func == nullptr) {
        functions.erase(name);
    } else {
        functions[name] = func;
    }
    return old;
}

Icallback IupGetFunction(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    auto it = functions.find(name);
    return it == functions.end() ? nullptr : it->second;
}

// Returns the kind given when the element was made, such as "label" or "list".
char* IupGetClassName(Ihandle* ih) { return ih == nullptr ? nullptr : ih->kind.data(); }

// ---- the element tree ---------------------------------------------------------

void IupDestroy(Ihandle* ih)
{
    if (ih == nullptr || ih->destroyed) {
        return;
    }
    // The children are walked over a copy, because IupDetach in each child's destroy removes it
    // from this list.
    for (Ihandle* child : std::vector<Ihandle*>(ih->children)) {
        IupDestroy(child);
    }
    if (ih->parent != nullptr) {
        IupDetach(ih);
    }
    for (const std::string& name : std::vector<std::string>(ih->names)) {
        IupSetHandle(name.c_str(), nullptr);
    }
    // Only the widget, names and callbacks go; the record stays, marked destroyed, until IupClose.
    ih->destroyControl();
    ih->destroyed = true;
    ih->callbacks.clear();
    if (ih->kind == "dialog") {
        // Destroying a dialog may end a main loop when no other dialog is visible.
        iupDialogHidden();
    }
}

Ihandle* IupAppend(Ihandle* container, Ihandle* child)
{
    return IupInsert(container, nullptr, child) ? child : nullptr;
}

Ihandle* IupInsert(Ihandle* container, Ihandle* refChild, Ihandle* child)
{
    // A child already in a container must be detached first. A refChild not in the container makes
    // the insert fail.
    if (container == nullptr || child == nullptr || container->destroyed || child->destroyed ||
        !container->acceptsChildren() || child->parent != nullptr) {
        return nullptr;
    }
    int position = static_cast<int>(container->children.size());
    if (refChild != nullptr) {
        position = IupGetChildPos(container, refChild);
        if (position < 0) {
            return nullptr;
        }
    }
    // The child goes before refChild, or at the end when refChild is null.
    container->children.insert(container->children.begin() + position, child);
    child->parent = container;
    // The parent is set before applyGeometry, so a fill can read its parent's direction.
    container->childAdded(child, position);
    child->applyGeometry();
    return child;
}

void IupDetach(Ihandle* child)
{
    if (child == nullptr || child->parent == nullptr) {
        return;
    }
    Ihandle* container = child->parent;
    auto& c = container->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
    child->parent = nullptr;
    // childRemoved runs after the child is unlinked, so the container sees the final list.
    container->childRemoved(child);
}

Ihandle* IupGetChild(Ihandle* ih, int position)
{
    if (ih == nullptr || position < 0 || position >= static_cast<int>(ih->children.size())) {
        return nullptr;
    }
    return ih->children[static_cast<size_t>(position)];
}

int IupGetChildPos(Ihandle* ih, Ihandle* child)
{
    if (ih == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < ih->children.size(); ++i) {
        if (ih->children[i] == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IupGetChildCount(Ihandle* ih)
{
    return ih == nullptr ? 0 : static_cast<int>(ih->children.size());
}

Ihandle* IupGetNextChild(Ihandle* ih, Ihandle* child)
{
    if (child == nullptr) {
        return IupGetChild(ih, 0);
    }
    return IupGetChild(ih, IupGetChildPos(ih, child) + 1);
}

Ihandle* IupGetBrother(Ihandle* ih)
{
    return ih == nullptr ? nullptr : IupGetNextChild(ih->parent, ih);
}

Ihandle* IupGetDialog(Ihandle* ih)
{
    // Walks up the parents; null when no ancestor is a dialog.
    while (ih != nullptr && ih->kind != "dialog") {
        ih = ih->parent;
    }
    return ih;
}

// ---- showing (the dialog kind does the work) --------------------------------------

int IupMap(Ihandle* ih)
{
    if (ih == nullptr || ih->destroyed) {
        return IUP_ERROR;
    }
    // Marks the whole subtree as mapped with an explicit stack; nothing else is done here.
    std::vector<Ihandle*> pending{ih};
    while (!pending.empty()) {
        Ihandle* e = pending.back();
        pending.pop_back();
        e->mapped = true;
        pending.insert(pending.end(), e->children.begin(), e->children.end());
    }
    return IUP_NOERROR;
}

void IupRefresh(Ihandle* ih)
{
    Ihandle* dialog = IupGetDialog(ih);
    // The whole dialog is laid out again, not just the element; an element outside any dialog uses
    // its own widget.
    QWidget* w = dialog != nullptr ? dialog->control() : (ih ? ih->control() : nullptr);
    if (w == nullptr || w->layout() == nullptr) {
        return;
    }
    QLayout* layout = w->layout();
    layout->invalidate();
    layout->activate();
    // A dialog of fixed size (RESIZE=NO) grows to its natural size again
    // when its content has grown (a label wrapped onto more lines), as a
    // resizable one may be grown by the user; it never shrinks here.
    if (dialog == nullptr || !dialog->mapped || dialog->stored("RESIZE") == nullptr ||
        dialog->storedYes("RESIZE")) {
        return;
    }
    const QSize hint = w->sizeHint();
    const int width = std::max(w->width(), hint.width());
    int height = hint.height();
    // A layout holding wrapped text may need more height at this width than its size hint says.
    if (layout->hasHeightForWidth()) {
        height = std::max(height, layout->totalHeightForWidth(width));
    }
    // expandedTo never shrinks: a 400x200 window with a 380x260 hint becomes 400x260. setFixedSize
    // keeps it unresizable.
    const QSize wanted = w->size().expandedTo(QSize(width, height));
    if (wanted != w->size()) {
        w->setFixedSize(wanted);
    }
}

void IupUpdate(Ihandle* ih)
{
    if (ih != nullptr && ih->control() != nullptr) {
        // update schedules a repaint through the event loop.
        ih->control()->update();
    }
}

void IupRedraw(Ihandle* ih, int children)
{
    if (ih != nullptr && ih->control() != nullptr) {
        // repaint draws at once, before returning.
        ih->control()->repaint();
    }
}

Ihandle* IupSetFocus(Ihandle* ih)
{
    Ihandle* old = IupGetFocus();
    if (ih != nullptr && ih->control() != nullptr) {
        QWidget* w = ih->control();
        // Focus goes to the proxy when the control has one, and its window is activated first.
        if (QWidget* proxy = w->focusProxy()) {
            w = proxy;
        }
        if (QWidget* window = w->window()) {
            window->activateWindow();
        }
        w->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

Ihandle* IupGetFocus()
{
    QWidget* focus = QApplication::focusWidget();
    // iupFindHandle walks up from the focused widget, so focus inside a compound control maps to
    // its element.
    return focus == nullptr ? nullptr : iupFindHandle(focus);
}
