// The Scintilla text control over QScintilla: messages pass straight to
// SendScintilla; lexers of our own are selected by name.
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>

#include <Qsci/qsciscintilla.h>

#include <cstring>
#include <map>
#include <sstream>

#include "iupInternal.h"
#include "iupQt.h"
#include "iupScintillaGuard.h"
#include "iupScintillaMessages.h"

namespace {

// The registry of lexer factories by name. iupScintillaRegisterLexer fills it and
// SCI_SETLEXERLANGUAGE reads it. As a function-local static it is built on first use, so a
// registration made while other files are still initialising finds it ready.
std::map<std::string, IupLexerFactory>& lexers()
{
    static std::map<std::string, IupLexerFactory> registry;
    return registry;
}

// Modifications the guard must hear of, whatever mask the program asks for.
constexpr unsigned long GUARD_EVENTS =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE |
    QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
    QsciScintillaBase::SC_PERFORMED_USER | QsciScintillaBase::SC_PERFORMED_UNDO |
    QsciScintillaBase::SC_PERFORMED_REDO;

// The editor behind each scintilla element. It offers mouse buttons to BUTTON_CB first, wraps
// every event it handles in the change guard, and draws character markers again after each paint,
// using the marker colours it records from SCI_MARKERSETFORE/BACK.
class ScintillaWidget : public QsciScintilla {
public:
    // The guard shares the element's programChanges counter, so anything changed while a
    // ProgramChange is alive is never put to ACTION.
    ScintillaWidget(Ihandle* element, int* programChanges)
        : owner(element), guard(this, element, programChanges)
    {
    }
    // Used by the SCN_MODIFIED handler and by the ACTIONSOURCE attribute.
    ScintillaGuard& changeGuard() { return guard; }
    // The colours given with SCI_MARKERSETFORE/BACK (Scintilla has no getter
    // for them); Scintilla's defaults until then.
    void setMarkerColour(unsigned long marker, long colour, bool fore)
    {
        // Marker numbers run from 0 to 31 to match the two 32-entry arrays; any other number is
        // dropped without effect.
        if (marker < 32) {
            (fore ? markerFore : markerBack)[marker] = colour;
        }
    }
    // A press reports pressed=1. QScintilla sees the press only when BUTTON_CB does not return
    // IUP_IGNORE.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!button(e, 1, false)) {
            QsciScintilla::mousePressEvent(e);
        }
    }
    // A release reports pressed=0 and can be swallowed in the same way.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!button(e, 0, false)) {
            QsciScintilla::mouseReleaseEvent(e);
        }
    }
    // A double click is reported as a press, and its status string carries the double-click flag.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (!button(e, 1, true)) {
            QsciScintilla::mouseDoubleClickEvent(e);
        }
    }
    // BUTTON_CB may take the click (IUP_IGNORE).
    bool button(QMouseEvent* e, int pressed, bool doubleClick)
    {
        // Any button other than right or middle is reported as button 1.
        const char code = e->button() == Qt::RightButton
                              ? IUP_BUTTON3
                              : (e->button() == Qt::MiddleButton ? IUP_BUTTON2 : IUP_BUTTON1);
        // On a release, buttons() no longer holds the released button, so button() is OR-ed in to
        // keep it in the status.
        const std::string status =
            iupMouseStatus(e->buttons() | e->button(), e->modifiers(), doubleClick);
        const QPoint at = e->position().toPoint();
        // Only an IUP_IGNORE result swallows the event. The status string lives until the call
        // returns; the const_cast only fits the callback's char* parameter.
        return owner->call("BUTTON_CB", static_cast<int>(code), pressed, at.x(), at.y(),
                           const_cast<char*>(status.c_str())) == IUP_IGNORE;
    }

protected:
    // Every event the control handles is one user action for the guard:
    // keys and the input method reach the control, mouse clicks and drops
    // its viewport.
    bool event(QEvent* e) override
    {
        // Nested events, such as a viewport event during a control event, only raise the guard's
        // depth, so the outermost event closes the action.
        return guarded(e, [&] { return QsciScintilla::event(e); });
    }
    bool viewportEvent(QEvent* e) override
    {
        // Mouse clicks and drops arrive here, through the viewport, and get the same bracket as
        // control events.
        return guarded(e, [&] { return QsciScintilla::viewportEvent(e); });
    }
    void paintEvent(QPaintEvent* e) override
    {
        // The base class paints first, so the markers drawn again here land on top of what
        // Scintilla drew.
        QsciScintilla::paintEvent(e);
        paintCharacterMarkers();
    }

private:
    // Handles one event inside the guard's bracket. An event may end the
    // control itself (a deferred delete, a callback that destroys its
    // dialog): the guard is then gone with it.
    template <typename Handler>
    bool guarded(QEvent* e, Handler handle)
    {
        // QPointer becomes null when the widget is destroyed during the handler. The check after
        // the handler relies on that to skip the guard, which is a member and dies with the
        // widget.
        const QPointer<QObject> alive(this);
        guard.beginEvent(e->type());
        const bool handled = handle();
        if (alive) {
            guard.endEvent();
        }
        return handled;
    }

    // The Scintilla inside QScintilla 2.13 clips a character marker to a box
    // that ends one glyph width after the margin's left edge while it draws
    // the glyph centred: in a margin wider than about three glyphs the
    // character never shows (a prompt's '>' went missing so). Each character
    // marker is drawn again here, whole: centred in its margin, in the
    // line-number style's font, on the baseline of the line's text.
    void paintCharacterMarkers()
    {
        const long margins = SendScintilla(SCI_GETMARGINS);
        const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
        // The extra line covers a partly shown row at the bottom. Rows past the document's end are
        // cut off in the loop below.
        const long last = first + SendScintilla(SCI_LINESONSCREEN) + 1;
        const long lineCount = SendScintilla(SCI_GETLINECOUNT);
        QPainter painter(viewport());
        painter.setFont(lineNumberFont());
        const QFontMetricsF metrics(painter.font());
        // Scintilla's extra descent is added under the text, so it is taken off when the baseline
        // is placed.
        const long descent = SendScintilla(SCI_GETEXTRADESCENT);
        // This is the x of the current margin's left edge, the sum of the widths of the margins
        // before it.
        long left = 0;
        for (long m = 0; m < margins; ++m) {
            const long width = SendScintilla(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(m));
            const unsigned long mask = static_cast<unsigned long>(
                SendScintilla(SCI_GETMARGINMASKN, static_cast<unsigned long>(m)));
            // Margins of zero width or with an empty marker mask show no markers and are skipped.
            // A visible row is mapped to its document line because folding can hide lines.
            for (long visible = first; width > 0 && mask != 0 && visible <= last; ++visible) {
                const long line =
                    SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(visible));
                // Once the rows run past the document's last line there is nothing left to draw in
                // this margin.
                if (line >= lineCount) {
                    break;
                }
                // Only markers admitted by this margin's mask are drawn here.
                unsigned long marks = static_cast<unsigned long>(SendScintilla(
                                          SCI_MARKERGET, static_cast<unsigned long>(line))) &
                                      mask;
                // marks is shifted right each step, so bit 0 always stands for marker number bit.
                // The loop stops once no higher bits remain: marks 0b101 visits markers 0 and 2
                // and ends there.
                for (unsigned long bit = 0; bit < 32 && marks != 0; ++bit, marks >>= 1) {
                    // Clear bits give 0 without a query, so the skip below takes them.
                    const long symbol =
                        (marks & 1) ? SendScintilla(SCI_MARKERSYMBOLDEFINED, bit) : 0;
                    // Only symbols above SC_MARK_CHARACTER are character markers, and the
                    // character is the symbol minus that base: a marker defined as
                    // SC_MARK_CHARACTER + '>' draws '>'.
                    if (symbol <= SC_MARK_CHARACTER) {
                        continue;
                    }
                    const QString character(
                        QChar(static_cast<char32_t>(symbol - SC_MARK_CHARACTER)));
                    // The line's top y is the y of its first position.
                    const long top = SendScintilla(
                        SCI_POINTYFROMPOSITION, 0UL,
                        SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
                    const long height =
                        SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
                    const qreal glyph = metrics.horizontalAdvance(character);
                    // The box is centred in the margin. For a margin of width 40 at left 16 and a
                    // glyph 8 wide, x = 16 + (40 - 8) / 2 = 32.
                    const QRectF box(left + (width - glyph) / 2, top, glyph, height);
                    // The box is filled with the marker's back colour (white until set), so
                    // whatever Scintilla drew there is covered.
                    painter.fillRect(box, colour(markerBack[bit]));
                    painter.setPen(colour(markerFore[bit]));
                    // The baseline is the line's bottom minus Scintilla's extra descent, minus the
                    // font's own descent.
                    painter.drawText(
                        QPointF(box.left(), top + height - descent - metrics.descent()), character);
                }
            }
            left += width;
        }
    }
    // Builds a QFont that matches STYLE_LINENUMBER, with the current zoom added, so the redrawn
    // glyphs match the margin's text.
    QFont lineNumberFont()
    {
        char name[128] = "";
        SendScintilla(SCI_STYLEGETFONT, STYLE_LINENUMBER, name);
        QFont font(QString::fromUtf8(name));
        // The fractional size is in hundredths of a point and zoom adds whole points: 1000 at zoom
        // 2 gives 10 + 2 = 12 pt.
        const double size = SendScintilla(SCI_STYLEGETSIZEFRACTIONAL, STYLE_LINENUMBER) / 100.0 +
                            SendScintilla(SCI_GETZOOM);
        // Negative zoom can bring the sum to zero or below, which QFont does not accept, so it is
        // held at 2.
        font.setPointSizeF(size < 2 ? 2 : size);
        font.setBold(SendScintilla(SCI_STYLEGETBOLD, STYLE_LINENUMBER) != 0);
        font.setItalic(SendScintilla(SCI_STYLEGETITALIC, STYLE_LINENUMBER) != 0);
        return font;
    }
    // Scintilla colours keep red in the low byte: 0x0000FF gives QColor(255, 0, 0).
    static QColor colour(long bgr)
    {
        return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    }

    // The element whose callbacks (BUTTON_CB) the widget calls.
    Ihandle* owner;
    // The guard is a member, so it is destroyed with the widget; guarded() depends on that.
    ScintillaGuard guard;
    // Foreground defaults to black for every marker.
    long markerFore[32] = {};
    long markerBack[32] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                           0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                           0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                           0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                           0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
};

// The scintilla element. It creates the editor, turns its Qt signals into CARET_CB,
// VALUECHANGED_CB and MARGINCLICK_CB, and counts its own attribute changes as program changes.
class Scintilla : public Ihandle_ {
public:
    Scintilla() : Ihandle_("scintilla")
    {
        // The editor gets the address of programChanges, which the guard reads for as long as the
        // editor lives.
        auto* w = new ScintillaWidget(this, &programChanges);
        w->SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, 65001);
        w->setUtf8(true);
        w->setMarginWidth(1, 0);
        // QScintilla reports line and index. CARET_CB also gets the absolute position, read from
        // the editor at that moment.
        QObject::connect(
            w, &QsciScintilla::cursorPositionChanged, w, [this, w](int line, int index) {
                const long pos = w->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
                call("CARET_CB", line, index, static_cast<int>(pos));
            });
        QObject::connect(w, &QsciScintillaBase::SCN_MODIFIED, w,
                         [this, w](int position, int type, const char* text, int length, int, int,
                                   int, int, int, int) {
                             // The guard hears every modification first, so it can record the
                             // change, or ask ACTION about it, before VALUECHANGED_CB is
                             // considered.
                             w->changeGuard().modified(type, position, length, text);
                             // Changes the user made (typing, paste, delete), not
                             // those the program sends.
                             if ((type & (QsciScintillaBase::SC_MOD_INSERTTEXT |
                                          QsciScintillaBase::SC_MOD_DELETETEXT)) &&
                                 programChanges == 0 && !w->changeGuard().refusing()) {
                                 // Not called while a refusal is pending, since the guard takes
                                 // the whole action back before the event ends.
                                 call("VALUECHANGED_CB");
                             }
                         });
        QObject::connect(w, &QsciScintillaBase::SCN_MARGINCLICK, w,
                         [this, w](int position, int modifiers, int margin) {
                             // The position Scintilla reports is turned into the clicked line.
                             const long line =
                                 w->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                  static_cast<unsigned long>(position));
                             // The status always describes a plain left click.
                             const std::string status =
                                 iupMouseStatus(Qt::LeftButton, Qt::KeyboardModifiers(), false);
                             call("MARGINCLICK_CB", margin, static_cast<int>(line),
                                  const_cast<char*>(status.c_str()));
                         });
        // The editor must be the element's control before applyGeometry and editor() can use it.
        setControl(w);
        applyGeometry();
    }
    // This cast holds because the constructor installs a ScintillaWidget as the control.
    ScintillaWidget* editor() const { return static_cast<ScintillaWidget*>(control()); }

    // Wraps setAttributeNow in a ProgramChange (defined below).
    bool setAttribute(const std::string& name, const char* value) override;
    // Runs with programChanges raised, so text set here reaches neither ACTION nor
    // VALUECHANGED_CB. Every name it knows returns true, even when the value could not be used.
    bool setAttributeNow(const std::string& name, const char* value)
    {
        ScintillaWidget* e = editor();
        if (name == "VALUE") {
            // A null value clears the text.
            e->SendScintilla(QsciScintillaBase::SCI_SETTEXT, value ? value : "");
            return true;
        }
        if (name == "APPEND") {
            // The length comes from strlen, so a null value appends nothing.
            e->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, value ? std::strlen(value) : 0,
                             value ? value : "");
            return true;
        }
        if (name == "READONLY") {
            e->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, iupIsYes(value) ? 1 : 0);
            return true;
        }
        if (name == "CARETCOLOR" || name == "WHITESPACEFGCOLOR") {
            int r, g, b;
            if (iupParseColor(value, &r, &g, &b)) {
                // The parsed r,g,b is packed with red in the low byte: r=255, g=0, b=0 gives
                // 0x0000FF. A value that does not parse changes nothing but is still reported as
                // handled.
                const long color = r | (g << 8) | (b << 16);
                if (name == "CARETCOLOR") {
                    e->SendScintilla(QsciScintillaBase::SCI_SETCARETFORE, color);
                } else {
                    // wParam 1 makes Scintilla use this colour for whitespace instead of the
                    // style's.
                    e->SendScintilla(QsciScintillaBase::SCI_SETWHITESPACEFORE, 1, color);
                }
            }
            return true;
        }
        if (name == "CARET") {
            int lin = 0, col = 0;
            if (value != nullptr) {
                std::sscanf(value, "%d,%d", &lin, &col);
            }
            e->setCursorPosition(lin, col);
            return true;
        }
        if (name == "CARETPOS") {
            // A value that is not a number gives position 0.
            const long pos = value ? std::atol(value) : 0;
            e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
            return true;
        }
        if (name == "LEXERLANGUAGE") {
            // This goes through IupScintillaSendMessage, so lexers registered by name are
            // installed there.
            IupScintillaSendMessage(this, SCI_SETLEXERLANGUAGE, 0,
                                    reinterpret_cast<sptr_t>(value ? value : ""));
            return true;
        }
        if (name == "BORDER") {
            // With no value, or any yes value, the control gets a frame.
            e->setFrameShape(value == nullptr || iupIsYes(value) ? QFrame::StyledPanel
                                                                 : QFrame::NoFrame);
            return true;
        }
        if (name == "VISIBLECOLUMNS") {
            int cw, ch;
            // The minimum width is columns times the character width: 80 columns of 7-pixel
            // characters ask for 560 pixels. Negative counts become 0.
            iupCharSize(e, &cw, &ch);
            e->setMinimumWidth(std::max(0, value ? std::atoi(value) : 0) * cw);
            return true;
        }
        if (name == "SCROLLWIDTH") {
            e->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH,
                             value ? std::max(1, std::atoi(value)) : 1);
            return true;
        }
        if (name == "CLEARALL") {
            e->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
            return true;
        }
        // Reported as handled without any change, so they never reach the generic handler.
        if (name == "MARGIN" || name == "GAP" || name == "ALIGNMENT" || name == "PADDING") {
            return true;
        }
        return Ihandle_::setAttribute(name, value);
    }
    // Reads only, so no ProgramChange is needed here.
    bool getAttribute(const std::string& name, std::string& out) override
    {
        ScintillaWidget* e = editor();
        if (name == "ACTIONSOURCE") {
            // Empty outside a guarded event.
            out = e->changeGuard().source();
            return true;
        }
        if (name == "VALUE") {
            out = iupS(e->text());
            return true;
        }
        if (name == "COUNT") {
            // The document length in bytes, not characters.
            out = std::to_string(e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            return true;
        }
        if (name == "LINECOUNT") {
            out = std::to_string(e->lines());
            return true;
        }
        if (name == "CARET") {
            int lin = 0, col = 0;
            e->getCursorPosition(&lin, &col);
            // The same "lin,col" form the setter reads.
            out = std::to_string(lin) + "," + std::to_string(col);
            return true;
        }
        if (name == "CARETPOS") {
            out = std::to_string(e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
            return true;
        }
        if (name == "READONLY") {
            out = e->isReadOnly() ? "YES" : "NO";
            return true;
        }
        if (name == "SELECTEDTEXT") {
            out = iupS(e->selectedText());
            return true;
        }
        if (name == "LEXERLANGUAGE") {
            // Empty when no registered lexer is installed.
            out = currentLexer;
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }
    std::string currentLexer;  // the registered lexer in use
    int programChanges = 0;    // above 0 while the program changes the text
};

// Counts a change the program makes, so that VALUECHANGED_CB stays for the user's.
struct ProgramChange {
    // A counter, not a flag, so nested program changes unwind correctly. An attribute that sends a
    // message goes 0, 1, 2, 1, 0 and stays above 0 until the outer one ends.
    explicit ProgramChange(Scintilla* s) : s(s) { ++s->programChanges; }
    ~ProgramChange() { --s->programChanges; }
    Scintilla* s;
};

// Every attribute change the program makes on this element counts as a program change for its
// whole duration.
bool Scintilla::setAttribute(const std::string& name, const char* value)
{
    ProgramChange change(this);
    return setAttributeNow(name, value);
}

}  // namespace

// Replaces one keyword set with its whitespace-separated words: "if  else\nwhile" gives three. A
// null value empties the set, and an index outside keywordSets changes nothing.
void IupLexer::setKeywordList(int set, const char* words)
{
    if (set < 0 || set >= static_cast<int>(keywordSets.size())) {
        return;
    }
    std::vector<std::string>& list = keywordSets[static_cast<size_t>(set)];
    list.clear();
    std::istringstream in(words ? words : "");
    std::string word;
    while (in >> word) {
        list.push_back(word);
    }
}

// An index out of range gets a shared empty list, so callers never need to check the index.
const std::vector<std::string>& IupLexer::keywordList(int set) const
{
    static const std::vector<std::string> none;
    if (set < 0 || set >= static_cast<int>(keywordSets.size())) {
        return none;
    }
    return keywordSets[static_cast<size_t>(set)];
}

// A linear search through the set's words, so the result is exact and case-sensitive.
bool IupLexer::isKeyword(int set, const std::string& word) const
{
    const auto& list = keywordList(set);
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Registering a name that is already present replaces its factory; a null name is ignored.
void iupScintillaRegisterLexer(const char* name, IupLexerFactory factory)
{
    if (name != nullptr) {
        lexers()[name] = factory;
    }
}

void IupScintillaOpen() {}

Ihandle* IupScintilla() { return new Scintilla(); }

// The kind is checked before the static_cast; any other element, or null, gives null.
QsciScintilla* iupScintillaWidget(Ihandle* ih)
{
    return ih != nullptr && ih->kind == "scintilla" ? static_cast<Scintilla*>(ih)->editor()
                                                    : nullptr;
}

// Sends a message to the element's editor as a program change. Four messages are treated first:
// lexer selection, the modification mask, marker colours and keywords.
sptr_t IupScintillaSendMessage(Ihandle* ih, unsigned int message, uptr_t wParam, sptr_t lParam)
{
    QsciScintilla* e = iupScintillaWidget(ih);
    // A null element, an element of another kind, or a destroyed element gets 0 and nothing is
    // sent.
    if (e == nullptr || ih->destroyed) {
        return 0;
    }
    auto* s = static_cast<Scintilla*>(ih);
    ProgramChange change(s);
    if (message == SCI_SETLEXERLANGUAGE) {
        const char* name = reinterpret_cast<const char*>(lParam);
        auto it = name ? lexers().find(name) : lexers().end();
        if (it != lexers().end()) {
            // The factory builds the lexer for this editor; a null result counts as unknown.
            IupLexer* lexer = it->second(e);
            if (lexer != nullptr) {
                // The old lexer is deleted only after setLexer, so the editor never holds a
                // deleted lexer.
                lexer->setParent(e);
                QsciLexer* old = e->lexer();
                e->setLexer(lexer);
                delete old;
                s->currentLexer = name;
                return 0;
            }
        }
        // For an unknown or null name the current lexer is removed. The message then goes on to
        // Scintilla, because nothing returns early.
        if (e->lexer() != nullptr) {
            QsciLexer* old = e->lexer();
            e->setLexer(nullptr);
            delete old;
        }
        s->currentLexer.clear();
    }
    // With ACTION set, the GUARD_EVENTS bits are added to any mask the program asks for: a mask of
    // only SC_MOD_INSERTTEXT still brings deletions and the before-notifications.
    if (message == SCI_SETMODEVENTMASK && ih->hasCallback("ACTION")) {
        // A guarded control hears of every change, whatever the program
        // asks; others may silence the notifications (a log's appends).
        wParam |= GUARD_EVENTS;
    }
    // The colours are recorded for the marker redraw and the message is still sent on.
    if (message == SCI_MARKERSETFORE || message == SCI_MARKERSETBACK) {
        static_cast<ScintillaWidget*>(e)->setMarkerColour(wParam, static_cast<long>(lParam),
                                                          message == SCI_MARKERSETFORE);
    }
    // For an IupLexer the words are kept in the lexer and Scintilla never sees them. For any other
    // lexer, or none, the message is sent on.
    if (message == SCI_SETKEYWORDS) {
        if (auto* lexer = dynamic_cast<IupLexer*>(e->lexer())) {
            lexer->setKeywordList(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
            return 0;
        }
    }
    // The message is forwarded with QScintilla's unsigned long / long parameter types.
    return e->SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}
