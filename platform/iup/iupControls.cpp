// Controls: labels, buttons, toggles, text fields and lists.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

#include <cstring>

#include "iupInternal.h"
#include "iupQt.h"

namespace {

// Builds label, button, toggle, one-line text and list elements on Qt widgets. Each class owns one
// widget as its control, turns the widget's user signals into calls of the element's callbacks,
// and maps attribute names onto widget settings, passing unknown names on to Ihandle_. Text keeps
// the last accepted text beside its widget, and List keeps its item strings and selected index, so
// a callback can refuse a change and the list survives swapping a combo box for an open list. The
// exported Iup functions create elements and bind an optional named ACTION, and two test helpers
// drive a list the way a user would.
Qt::Alignment textAlignment(const char* value, Qt::Alignment vertical = Qt::AlignVCenter)
{
    // A null value falls back to ALEFT, which gives left alignment plus the caller's vertical
    // default.
    std::string text = value ? value : "ALEFT";
    std::string h = text, v;
    // A value such as "ARIGHT:ATOP" splits at the colon into a horizontal and a vertical word.
    // Without a colon v stays empty, so the vertical part comes from the default: "ACENTER" alone
    // gives AlignHCenter | AlignVCenter.
    if (const size_t colon = text.find(':'); colon != std::string::npos) {
        h = text.substr(0, colon);
        v = text.substr(colon + 1);
    }
    // Any horizontal word other than ACENTER or ARIGHT, an unknown one included, means left.
    Qt::Alignment a =
        h == "ACENTER" ? Qt::AlignHCenter : (h == "ARIGHT" ? Qt::AlignRight : Qt::AlignLeft);
    if (v == "ATOP") {
        a |= Qt::AlignTop;
    } else if (v == "ABOTTOM") {
        a |= Qt::AlignBottom;
    } else if (v == "ACENTER") {
        a |= Qt::AlignVCenter;
    } else {
        a |= vertical;
    }
    return a;
}

// PADDING "WxH" as a style margin around the text of buttons and labels.
void applyPadding(QWidget* w, const char* value)
{
    // Parsing leaves -1 for a missing part, clamped here to 0. So "4" gives margins of 4 on the
    // left and right and none above or below, and "x6" gives 6 above and below only.
    int x = 0, y = 0;
    iupParseSize(value, &x, &y);
    w->setContentsMargins(std::max(x, 0), std::max(y, 0), std::max(x, 0), std::max(y, 0));
}

QIcon imageIcon(const char* name) { return iupImageIcon(name); }

// A label that, with ELLIPSIS=YES, shows a text too wide for it shortened
// (iupElideText) and the whole text as its tip; it then asks for no more
// width than a few characters, so a long message never widens the window.
class ElidingLabel : public QLabel {
public:
    // full keeps the whole text, while QLabel's own text() holds what is drawn, which may be
    // shortened.
    explicit ElidingLabel(const QString& text) : QLabel(text), full(text) {}
    // The size hint depends on full only while eliding, so only then is the layout asked to
    // recompute it.
    void setFullText(const QString& text)
    {
        full = text;
        refresh();
        if (eliding) {
            updateGeometry();  // a label sized to its text follows it
        }
    }
    const QString& fullText() const { return full; }
    // middle: the text's start and end stay, its middle is left out (a
    // message whose reason stands at its end).
    void setEliding(bool on, bool middle = false)
    {
        // refresh runs before updateGeometry, so the shown text and tip already match the new mode
        // when the layout asks for new hints.
        eliding = on;
        elideMiddle = middle;
        refresh();
        updateGeometry();
    }
    // While eliding, the minimum width is that of "M...". The layout may then squeeze the label to
    // about one character and an ellipsis, and the height stays Qt's.
    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        if (eliding) {
            size.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("M...")));
        }
        return size;
    }
    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        if (eliding) {
            // The width the whole text needs, whatever is shown now: a label
            // that sized itself to a shortened text would stay short.
            const int chrome = size.width() - fontMetrics().horizontalAdvance(text());
            size.setWidth(std::max(chrome, 0) + fontMetrics().horizontalAdvance(full));
        }
        return size;
    }

protected:
    // A new width can let more or less of the text fit, so the shown text is worked out again
    // after each resize.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    void refresh()
    {
        if (!eliding) {
            QLabel::setText(full);
            return;
        }
        // contentsRect leaves out the frame and the margins set by PADDING, so the text is fitted
        // to the room actually left for it.
        const int width = contentsRect().width();
        // MIDDLE uses Qt's own middle elision; otherwise iupElideText decides how the text is
        // shortened.
        const QString shown = elideMiddle ? fontMetrics().elidedText(full, Qt::ElideMiddle, width)
                                          : iupElideText(full, fontMetrics(), width);
        if (shown != text()) {
            QLabel::setText(shown);
        }
        // The tip holds the whole text while part of it is left out; a tip
        // set by the program stays when nothing is.
        if (shown != full) {
            setToolTip(full);
            elidedTip = true;
        } else if (elidedTip) {
            setToolTip(QString());
            elidedTip = false;
        }
    }
    QString full;
    // Set through ELLIPSIS; while false, refresh shows full unchanged.
    bool eliding = false;
    bool elideMiddle = false;
    // True while the tooltip holds the full text set by refresh, so only a tip set here is cleared
    // once the text fits again.
    bool elidedTip = false;
};

class Label : public Ihandle_ {
public:
    // The title goes through iupTitle and is shown as plain text, so any markup in it is never
    // read as rich text.
    explicit Label(const char* title) : Ihandle_("label")
    {
        auto* w = new ElidingLabel(iupTitle(title));
        w->setTextFormat(Qt::PlainText);
        setControl(w);
        applyGeometry();
    }
    // The static_cast holds because the control is the ElidingLabel made in the constructor, and
    // Label never calls replaceControl.
    ElidingLabel* label() const { return static_cast<ElidingLabel*>(control()); }
    bool setAttribute(const std::string& name, const char* value) override
    {
        if (name == "TITLE") {
            label()->setFullText(iupTitle(value));
            return true;
        }
        if (name == "SEPARATOR") {
            const bool vertical = value && strcasecmp(value, "VERTICAL") == 0;
            label()->setFullText(QString());
            label()->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
            label()->setFrameShadow(QFrame::Sunken);
            if (vertical) {
                label()->setFixedWidth(6);
            } else {
                label()->setFixedHeight(6);
            }
            return true;
        }
        if (name == "ALIGNMENT") {
            label()->setAlignment(textAlignment(value));
            return true;
        }
        if (name == "IMAGE") {
            // The named image is drawn as a 24x24 pixmap.
            label()->setPixmap(imageIcon(value).pixmap(QSize(24, 24)));
            return true;
        }
        if (name == "WORDWRAP") {
            label()->setWordWrap(iupIsYes(value));
            // A wrapping label's height policy is set in applyGeometry, which checks wordWrap, so
            // it runs again after the flag changes.
            applyGeometry();  // the height follows the wrapped text
            return true;
        }
        if (name == "PADDING") {
            applyPadding(label(), value);
            return true;
        }
        if (name == "ELLIPSIS") {
            // ELLIPSIS=MIDDLE (exact case) elides the middle, YES and its synonyms elide with
            // iupElideText, and any other value turns eliding off.
            const bool middle = value != nullptr && std::strcmp(value, "MIDDLE") == 0;
            label()->setEliding(iupIsYes(value) || middle, middle);
            return true;
        }
        return Ihandle_::setAttribute(name, value);
    }
    bool getAttribute(const std::string& name, std::string& out) override
    {
        if (name == "TITLE") {
            // TITLE reads back the whole text even while a shortened one is drawn; SHOWNTITLE
            // gives the text actually on screen.
            out = iupS(label()->fullText());
            return true;
        }
        if (name == "SHOWNTITLE") {
            out = iupS(label()->text());
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }
};

// Buttons: a push button, flat (FLAT=YES) for tool bars and the keypad.
class Button : public Ihandle_ {
public:
    explicit Button(const char* title) : Ihandle_("button")
    {
        auto* w = new QPushButton(iupTitle(title));
        w->setAutoDefault(false);  // Enter goes to DEFAULTENTER, not the focused button
        // The button widget is the connection's context, so the connection ends when
        // destroyControl deletes the widget.
        QObject::connect(w, &QPushButton::clicked, w, [this] { call("ACTION"); });
        setControl(w);
        applyGeometry();
    }
    QPushButton* button() const { return static_cast<QPushButton*>(control()); }
    bool setAttribute(const std::string& name, const char* value) override
    {
        if (name == "TITLE") {
            button()->setText(iupTitle(value));
            return true;
        }
        if (name == "IMAGE") {
            button()->setIcon(imageIcon(value));
            button()->setIconSize(QSize(24, 24));
            return true;
        }
        if (name == "FLAT") {
            button()->setFlat(iupIsYes(value));
            return true;
        }
        if (name == "PADDING") {
            int x = 0, y = 0;
            iupParseSize(value, &x, &y);
            // The style sheet takes vertical then horizontal padding, in CSS order: PADDING=10x4
            // gives "padding: 4px 10px;". A missing or negative part becomes 0.
            button()->setStyleSheet(QString("QPushButton { padding: %1px %2px; }")
                                        .arg(std::max(y, 0))
                                        .arg(std::max(x, 0)));
            return true;
        }
        // These names are accepted without effect; returning true still lets the caller store
        // their values.
        if (name == "BORDER" || name == "ALIGNMENT" || name == "IMPRESS") {
            return true;
        }
        return Ihandle_::setAttribute(name, value);
    }
    bool getAttribute(const std::string& name, std::string& out) override
    {
        if (name == "TITLE") {
            out = iupS(button()->text());
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }
};

// A toggle: a check box, or a checkable tool button once it shows an image.
class Toggle : public Ihandle_ {
public:
    explicit Toggle(const char* title) : Ihandle_("toggle")
    {
        auto* w = new QCheckBox(iupTitle(title));
        // The check box is connected here; an IMAGE later connects its replacement the same way.
        connect(w);
        setControl(w);
        applyGeometry();
    }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(control()); }
    // clicked fires on user clicks but not on setChecked, so setting VALUE calls no callback.
    // ACTION gets 1 or 0 for the new state, and VALUECHANGED_CB follows.
    void connect(QAbstractButton* b)
    {
        QObject::connect(b, &QAbstractButton::clicked, b, [this](bool checked) {
            call("ACTION", checked ? 1 : 0);
            call("VALUECHANGED_CB");
        });
    }
    bool setAttribute(const std::string& name, const char* value) override
    {
        if (name == "TITLE") {
            button()->setText(iupTitle(value));
            return true;
        }
        if (name == "VALUE") {
            // ON or YES in any case checks the box, TOGGLE flips its present state, and any other
            // value or null unchecks it.
            const bool on =
                value && (strcasecmp(value, "ON") == 0 || strcasecmp(value, "YES") == 0 ||
                          (strcasecmp(value, "TOGGLE") == 0 && !button()->isChecked()));
            button()->setChecked(on);
            return true;
        }
        if (name == "IMAGE") {
            // The first IMAGE swaps the check box for a checkable auto-raise tool button that
            // keeps the checked state. A later IMAGE only changes the icon, because the control is
            // already a tool button.
            if (qobject_cast<QToolButton*>(button()) == nullptr) {
                auto* tool = new QToolButton();
                tool->setCheckable(true);
                tool->setAutoRaise(true);
                tool->setChecked(button()->isChecked());
                connect(tool);
                // replaceControl puts the tool button in the check box's layout slot and deletes
                // the check box later. button() then returns the tool button.
                replaceControl(tool);
            }
            button()->setIcon(imageIcon(value));
            button()->setIconSize(QSize(24, 24));
            return true;
        }
        if (name == "FLAT" || name == "ALIGNMENT" || name == "PADDING" || name == "RIGHTBUTTON") {
            return true;
        }
        return Ihandle_::setAttribute(name, value);
    }
    bool getAttribute(const std::string& name, std::string& out) override
    {
        if (name == "VALUE") {
            out = button()->isChecked() ? "ON" : "OFF";
            return true;
        }
        if (name == "TITLE") {
            out = iupS(button()->text());
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }
};

// IUP masks ("/d+", "[+/-]?/d+") written as regular expressions.
QString maskExpression(const char* mask)
{
    // Only the four escapes below are rewritten, and everything else passes through. For example
    // "/l/w*" becomes "[a-zA-Z]\w*", and "[+/-]?/d+" becomes "[+/-]?\d+".
    QString m = iupQ(mask);
    m.replace("/d", "\\d").replace("/w", "\\w").replace("/l", "[a-zA-Z]").replace("/D", "\\D");
    return m;
}

// A one-line text field.
class Text : public Ihandle_ {
public:
    Text() : Ihandle_("text")
    {
        auto* w = new QLineEdit();
        // textEdited fires on user edits only, not on setText, so VALUE and APPEND never reach
        // ACTION. ACTION gets 0 and the whole new text. When it returns IUP_IGNORE, the last
        // accepted text is put back without firing textEdited again.
        QObject::connect(w, &QLineEdit::textEdited, w, [this, w](const QString& text) {
            const std::string now = iupS(text);
            const int result = call("ACTION", 0, now.c_str());
            if (result == IUP_IGNORE) {
                w->setText(iupQ(previous.c_str()));
                return;
            }
            // Only an accepted edit becomes previous and is reported through VALUECHANGED_CB.
            previous = now;
            call("VALUECHANGED_CB");
        });
        setControl(w);
        applyGeometry();
    }
    QLineEdit* line() const { return static_cast<QLineEdit*>(control()); }

    bool setAttribute(const std::string& name, const char* value) override
    {
        QLineEdit* l = line();
        if (name == "VALUE") {
            l->setText(iupQ(value));
            // previous follows every programmatic change, so a later refusal restores this value
            // and not an older one.
            previous = value ? value : "";
            return true;
        }
        if (name == "APPEND" || name == "INSERT") {
            if (name == "APPEND") {
                l->setText(l->text() + iupQ(value));
            } else {
                l->insert(iupQ(value));
            }
            // APPEND adds at the end and INSERT at the cursor, replacing any selection; both leave
            // previous equal to the new whole text.
            previous = iupS(l->text());
            return true;
        }
        if (name == "NC") {
            // NC is a maximum length. A missing, zero or negative value sets 32767, QLineEdit's
            // default.
            l->setMaxLength(value && std::atoi(value) > 0 ? std::atoi(value) : 32767);
            return true;
        }
        if (name == "CUEBANNER") {
            l->setPlaceholderText(iupQ(value));
            return true;
        }
        if (name == "READONLY") {
            l->setReadOnly(iupIsYes(value));
            return true;
        }
        if (name == "MASK") {
            // A null or empty MASK removes validation. Any other mask installs a validator
            // parented to the field, which owns it.
            if (value == nullptr || *value == '\0') {
                l->setValidator(nullptr);
            } else {
                l->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(maskExpression(value)), l));
            }
            return true;
        }
        if (name == "ALIGNMENT") {
            l->setAlignment(textAlignment(value));
            return true;
        }
        if (name == "CARET" || name == "CARETPOS") {
            // CARET: "col" (1-based) or "lin,col"; CARETPOS: 0-based position.
            int lin = 1, col = 1;
            if (value != nullptr) {
                if (name == "CARETPOS") {
                    // Both forms end as a 1-based column. CARET="5", CARET="1,5" and CARETPOS="4"
                    // each put the cursor at position 4, clamped to between 0 and the text length.
                    col = std::atoi(value) + 1;
                } else if (std::strchr(value, ',')) {
                    std::sscanf(value, "%d,%d", &lin, &col);
                } else {
                    col = std::atoi(value);
                }
            }
            l->setCursorPosition(
                std::max(0, std::min(col - 1, static_cast<int>(l->text().size()))));
            return true;
        }
        if (name == "SELECTION") {
            int a = 0, b = 0;
            if (value && strcasecmp(value, "ALL") == 0) {
                l->selectAll();
            } else if (value && std::sscanf(value, "%d:%d", &a, &b) == 2) {
                // SELECTION="a:b" counts positions from 1: "2:5" selects from position 1 for 3
                // characters. ALL selects everything, and anything unparsable or null clears the
                // selection.
                l->setSelection(a - 1, b - a);
            } else {
                l->deselect();
            }
            return true;
        }
        if (name == "SELECTEDTEXT") {
            // QLineEdit::insert replaces the selected text, or inserts at the cursor when nothing
            // is selected.
            l->insert(iupQ(value));
            return true;
        }
        if (name == "BORDER") {
            // A null value or any yes value shows the frame, and any other value hides it.
            l->setFrame(value == nullptr || iupIsYes(value));
            return true;
        }
        // These names are accepted without effect, so they are stored rather than passed on.
        if (name == "PADDING" || name == "VISIBLECOLUMNS" || name == "SPIN" || name == "FILTER") {
            return true;
        }
        return Ihandle_::setAttribute(name, value);
    }
    bool getAttribute(const std::string& name, std::string& out) override
    {
        QLineEdit* l = line();
        if (name == "VALUE") {
            out = iupS(l->text());
            return true;
        }
        if (name == "COUNT") {
            // QString size counts UTF-16 code units, so a character outside the basic plane counts
            // as 2.
            out = std::to_string(l->text().size());
            return true;
        }
        if (name == "CARET") {
            // CARET is read back 1-based and CARETPOS 0-based, matching how each one is set.
            out = std::to_string(l->cursorPosition() + 1);
            return true;
        }
        if (name == "CARETPOS") {
            out = std::to_string(l->cursorPosition());
            return true;
        }
        if (name == "SELECTEDTEXT") {
            out = iupS(l->selectedText());
            return true;
        }
        if (name == "READONLY") {
            out = l->isReadOnly() ? "YES" : "NO";
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }

private:
    // Holds UTF-8 text, the same form ACTION receives.
    std::string previous;  // the value before the last edit, restored when ACTION refuses it
};

// A list, shown as a drop-down (DROPDOWN=YES) or an open list. The items
// live here and are mirrored into whichever control shows them.
class List : public Ihandle_ {
public:
    // Starts as an open list; DROPDOWN=YES rebuilds it as a combo box.
    List() : Ihandle_("list") { build(false); }

    // Chooses an item as the user would (tests).
    void userSelect(int item)
    {
        // select would record the item as previous. Restoring the old value lets chosen see a real
        // change and fire ACTION for the item left and for the one chosen. item is 1-based.
        const int old = previous;
        select(item - 1);
        previous = old;
        chosen(item - 1);
    }
    bool setAttribute(const std::string& name, const char* value) override
    {
        if (name == "DROPDOWN") {
            // Rebuild only when the mode changes; build keeps the items and the selected index.
            if (iupIsYes(value) != dropdown) {
                build(iupIsYes(value));
            }
            return true;
        }
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
            // "1", "2", ...: item n; NULL ends the list there.
            const size_t n = static_cast<size_t>(std::atoi(name.c_str()));
            if (n < 1) {
                return true;
            }
            if (value == nullptr) {
                if (n - 1 < items.size()) {
                    items.resize(n - 1);
                }
            } else {
                if (items.size() < n) {
                    items.resize(n);
                }
                items[n - 1] = value;
            }
            mirror();
            return true;
        }
        if (name == "APPENDITEM") {
            items.push_back(value ? value : "");
            mirror();
            return true;
        }
        if (name.rfind("INSERTITEM", 0) == 0) {
            // INSERTITEMn inserts before item n. Any n below 1 counts as 1, and an n past the end
            // appends: INSERTITEM9 on 3 items adds a fourth.
            const size_t n = static_cast<size_t>(std::max(1, std::atoi(name.c_str() + 10)));
            items.insert(items.begin() + static_cast<long>(std::min(n - 1, items.size())),
                         value ? value : "");
            mirror();
            return true;
        }
        if (name == "REMOVEITEM") {
            // Null or ALL clears every item; a number out of range removes nothing, though the
            // widget is still refilled.
            if (value == nullptr || strcasecmp(value, "ALL") == 0) {
                items.clear();
            } else {
                const size_t n = static_cast<size_t>(std::atoi(value));
                if (n >= 1 && n <= items.size()) {
                    items.erase(items.begin() + static_cast<long>(n - 1));
                }
            }
            mirror();
            return true;
        }
        if (name == "VALUE" || name == "VALUESTRING") {
            int index = -1;
            if (name == "VALUE") {
                // VALUE is 1-based, so null or "0" gives -1 and selects nothing. VALUESTRING takes
                // the last item equal to the text, since the loop keeps going after a match, and
                // -1 when none matches.
                index = value ? std::atoi(value) - 1 : -1;
            } else {
                for (size_t i = 0; value && i < items.size(); ++i) {
                    if (items[i] == value) {
                        index = static_cast<int>(i);
                    }
                }
            }
            select(index);
            return true;
        }
        if (name == "VISIBLEITEMS") {
            if (auto* c = combo()) {
                // Applies only in drop-down mode. Null gives 5, and values below 1 become 1.
                c->setMaxVisibleItems(std::max(1, value ? std::atoi(value) : 5));
            }
            return true;
        }
        if (name == "SORT" || name == "SHOWIMAGE" || name == "EDITBOX" || name == "ALIGNMENT" ||
            name == "VISIBLECOLUMNS" || name == "VISIBLELINES") {
            return true;
        }
        return Ihandle_::setAttribute(name, value);
    }
    bool getAttribute(const std::string& name, std::string& out) override
    {
        if (name == "VALUE") {
            const int index = current();
            // 0 means no item is selected.
            out = index >= 0 ? std::to_string(index + 1) : "0";
            return true;
        }
        if (name == "VALUESTRING") {
            const int index = current();
            out = index >= 0 ? items[static_cast<size_t>(index)] : "";
            return true;
        }
        if (name == "COUNT") {
            out = std::to_string(items.size());
            return true;
        }
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
            const size_t n = static_cast<size_t>(std::atoi(name.c_str()));
            // An out-of-range number returns false, so IupGetAttribute falls back to the stored
            // attributes.
            if (n < 1 || n > items.size()) {
                return false;
            }
            out = items[n - 1];
            return true;
        }
        return Ihandle_::getAttribute(name, out);
    }

private:
    // qobject_cast gives null unless the control is of that kind, which is how the two modes are
    // told apart.
    QComboBox* combo() const { return qobject_cast<QComboBox*>(control()); }
    QListWidget* open() const { return qobject_cast<QListWidget*>(control()); }
    int current() const
    {
        return combo() ? combo()->currentIndex() : (open() ? open()->currentRow() : -1);
    }

    void build(bool asDropdown)
    {
        // The selection is read from the old control before it is replaced; it is -1 on the first
        // build, when no control exists yet.
        const int selected = control() ? current() : -1;
        dropdown = asDropdown;
        QWidget* w = nullptr;
        if (dropdown) {
            auto* c = new QComboBox();
            // activated fires only on a user choice, and also when the already shown item is
            // picked again, which chosen reports as VALUECHANGED_CB alone.
            QObject::connect(c, qOverload<int>(&QComboBox::activated), c,
                             [this](int index) { chosen(index); });
            w = c;
        } else {
            auto* l = new QListWidget();
            // currentRowChanged also fires on programmatic changes; quiet, raised by mirror and
            // select, keeps those from reaching chosen.
            QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int index) {
                if (!quiet) {
                    chosen(index);
                }
            });
            QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                             [this, l](QListWidgetItem* item) {
                                 const int row = l->row(item);
                                 const std::string text = iupS(item->text());
                                 // DBLCLICK_CB gets the 1-based item number and its text.
                                 call("DBLCLICK_CB", row + 1, text.c_str());
                             });
            w = l;
        }
        // The first build sets the control; later builds put the new widget in the old one's
        // place. Then mirror fills it, and select restores the remembered index.
        if (control() == nullptr) {
            setControl(w);
        } else {
            replaceControl(w);
        }
        mirror();
        select(selected);
        applyGeometry();
    }
    void mirror()
    {
        // clear and addItems emit row changes that quiet keeps from chosen. The index is read
        // first and applied again by position, not by text: after an insertion above it, the same
        // row is selected with a different item, and a row beyond a shrunken list selects nothing.
        quiet = true;
        const int selected = current();
        QStringList texts;
        for (const std::string& item : items) {
            texts << iupQ(item.c_str());
        }
        if (auto* c = combo()) {
            c->clear();
            c->addItems(texts);
        } else if (auto* l = open()) {
            l->clear();
            l->addItems(texts);
        }
        quiet = false;
        select(selected < static_cast<int>(items.size()) ? selected : -1);
    }
    void select(int index)
    {
        quiet = true;
        // An index past the end selects nothing; -1 clears the selection in either widget.
        if (index >= static_cast<int>(items.size())) {
            index = -1;
        }
        if (auto* c = combo()) {
            c->setCurrentIndex(index);
        } else if (auto* l = open()) {
            l->setCurrentRow(index);
        }
        // previous always follows the shown selection, so chosen can report the item that was
        // left.
        previous = index;
        quiet = false;
    }
    // The user chose an item: ACTION (text, item, state) for the one left
    // (state 0) and the one chosen (state 1), then VALUECHANGED_CB.
    void chosen(int index)
    {
        // Signals give -1 when a list is emptied or cleared; such indexes, like any out of range,
        // are ignored.
        if (index < 0 || index >= static_cast<int>(items.size())) {
            return;
        }
        const int old = previous;
        previous = index;
        // A drop-down picking its current item again reports only VALUECHANGED_CB. In an open list
        // the same index still gets ACTION with state 1, for example from userSelect.
        if (old == index && dropdown) {
            call("VALUECHANGED_CB");
            return;
        }
        if (old >= 0 && old < static_cast<int>(items.size()) && old != index) {
            // Moving from item 2 to item 5 calls ACTION(text of 2, 2, 0), then ACTION(text of 5,
            // 5, 1), then VALUECHANGED_CB.
            call("ACTION", items[static_cast<size_t>(old)].c_str(), old + 1, 0);
        }
        call("ACTION", items[static_cast<size_t>(index)].c_str(), index + 1, 1);
        call("VALUECHANGED_CB");
        // A callback that refused the choice set VALUE back; the click that
        // chose it would still highlight the item it hit once this signal
        // returns, so the refused value is shown again after the event.
        if (previous != index) {
            if (auto* l = open()) {
                // The zero-delay timer has the list as its context, so it is dropped if the widget
                // is deleted first.
                QTimer::singleShot(0, l, [this] { select(previous); });
            }
        }
    }

    // The items as UTF-8 strings; the widgets only ever hold copies made by mirror.
    std::vector<std::string> items;
    bool dropdown = false;
    // While true, row changes made by the program are not passed to chosen.
    bool quiet = false;
    // The 0-based index last shown as selected, or -1.
    int previous = -1;
};

}  // namespace

Ihandle* IupLabel(const char* title) { return new Label(title); }

Ihandle* IupButton(const char* title, const char* action)
{
    Ihandle* ih = new Button(title);
    if (action != nullptr) {
        // action names a function registered with IupSetFunction. An unknown name gives a null
        // function, which IupSetCallback treats as removing ACTION.
        IupSetCallback(ih, "ACTION", IupGetFunction(action));
    }
    return ih;
}

Ihandle* IupToggle(const char* title, const char* action)
{
    Ihandle* ih = new Toggle(title);
    if (action != nullptr) {
        IupSetCallback(ih, "ACTION", IupGetFunction(action));
    }
    return ih;
}

Ihandle* IupText(const char* action)
{
    Ihandle* ih = new Text();
    if (action != nullptr) {
        IupSetCallback(ih, "ACTION", IupGetFunction(action));
    }
    return ih;
}

void IupTestSelect(Ihandle* list, int item)
{
    // dynamic_cast skips handles that are not lists, and destroyed lists are skipped too.
    if (auto* l = dynamic_cast<List*>(list); l != nullptr && !l->destroyed) {
        l->userSelect(item);
    }
}

void IupTestClickItem(Ihandle* list, int item)
{
    // Only an open list has items to click; a drop-down, a destroyed element or an item out of
    // range does nothing. item is 1-based.
    auto* view =
        list != nullptr && !list->destroyed ? qobject_cast<QListWidget*>(list->control()) : nullptr;
    QListWidgetItem* target = view != nullptr ? view->item(item - 1) : nullptr;
    if (target == nullptr) {
        return;
    }
    // A press and release at the item's centre, sent straight to the viewport, go through
    // QListWidget's own mouse handling, so the selection takes the same path as a real click.
    const QPoint at = view->visualItemRect(target).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &click);
    }
    // Processes pending events before returning, so the effects of the click are in place for the
    // caller.
    IupFlush();
}

Ihandle* IupList(const char* action)
{
    Ihandle* ih = new List();
    if (action != nullptr) {
        IupSetCallback(ih, "ACTION", IupGetFunction(action));
    }
    return ih;
}
