// The text control's guard in front of the user's changes.
#include "iupScintillaGuard.h"

#include <QEvent>
#include <QMetaObject>

#include <Qsci/qsciscintillabase.h>

#include "iupInternal.h"

namespace {

using Sci = QsciScintillaBase;

// The program's own changes while the guard takes an action back: asked
// nothing, reported to no callback.
struct Unguarded {
    explicit Unguarded(int* counter) : counter(counter) { ++*counter; }
    ~Unguarded() { --*counter; }
    int* counter;
};

}  // namespace

ScintillaGuard::ScintillaGuard(QsciScintillaBase* editor, Ihandle* owner, int* programChanges)
    : editor(editor), owner(owner), programChanges(programChanges)
{
}

bool ScintillaGuard::guarded() const
{
    return *programChanges == 0 && !owner->destroyed && owner->hasCallback("ACTION");
}

void ScintillaGuard::remember()
{
    if (remembered) {
        return;
    }
    remembered = true;
    const long lines = editor->SendScintilla(Sci::SCI_GETLINECOUNT);
    markers.resize(static_cast<size_t>(lines));
    for (long line = 0; line < lines; ++line) {
        markers[static_cast<size_t>(line)] =
            editor->SendScintilla(Sci::SCI_MARKERGET, static_cast<unsigned long>(line));
    }
    anchor = editor->SendScintilla(Sci::SCI_GETANCHOR);
    caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    firstLine = editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    xOffset = editor->SendScintilla(Sci::SCI_GETXOFFSET);
}

int ScintillaGuard::ask(int insert, int position, int length, const char* text)
{
    asked = true;
    // Once one change of an action is refused the whole action is taken
    // back: the changes after it are not put to the program.
    if (refused) {
        return IUP_IGNORE;
    }
    std::string copy(text, static_cast<size_t>(length));
    const int r = owner->call("ACTION", insert, position, length, copy.data());
    if (r == IUP_IGNORE) {
        refused = true;
    }
    if (depth == 0 && !finishQueued) {
        // A change outside any event the control handles (none is known,
        // but the guard must not depend on it): finished once it is done.
        finishQueued = true;
        QMetaObject::invokeMethod(
            editor, [this] { finish(); }, Qt::QueuedConnection);
    }
    return r;
}

void ScintillaGuard::modified(int type, int position, int length, const char* text)
{
    if (!guarded()) {
        return;
    }
    if (type & Sci::SC_MOD_BEFOREDELETE) {
        // A deletion is asked before it happens, with the text it removes.
        remember();
        const auto* range = reinterpret_cast<const char*>(
            editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position),
                                  static_cast<long>(length)));
        deleting.assign(range != nullptr ? range : "", range != nullptr ? length : 0);
        ask(0, position, length, deleting.c_str());
        return;
    }
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        remember();  // the control tells the inserted text only once it is in
        return;
    }
    if ((type & Sci::SC_MOD_INSERTTEXT) && length > 0) {
        // An insertion is asked as soon as it is in, with its text; refused,
        // it is taken back with the rest of the action before anything else
        // runs.
        changes.push_back({true, position, std::string(text != nullptr ? text : "", length)});
        ask(1, position, length, changes.back().text.c_str());
    } else if ((type & Sci::SC_MOD_DELETETEXT) && length > 0) {
        changes.push_back({false, position, deleting});
    }
}

void ScintillaGuard::takeBack()
{
    Unguarded program(programChanges);
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (change->insert) {
            editor->SendScintilla(Sci::SCI_DELETERANGE,
                                  static_cast<unsigned long>(change->position),
                                  static_cast<long>(change->text.size()));
        } else {
            editor->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(change->position),
                                  change->text.c_str());
        }
    }
    // Lines joined and split again lost their markers on the way.
    const long lines = editor->SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long line = 0; line < lines && line < static_cast<long>(markers.size()); ++line) {
        const long want = markers[static_cast<size_t>(line)];
        const auto l = static_cast<unsigned long>(line);
        if (editor->SendScintilla(Sci::SCI_MARKERGET, l) != want) {
            editor->SendScintilla(Sci::SCI_MARKERDELETE, l, -1L);
            editor->SendScintilla(Sci::SCI_MARKERADDSET, l, want);
        }
    }
    editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    // The view followed the refused text (far to the right for a long
    // line): it goes back to where it stood, not to the caret's edge.
    editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
    editor->SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(xOffset));
    // The undo history holds the refused action: undoing it would replay it.
    editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
}

void ScintillaGuard::finish()
{
    finishQueued = false;
    if (refused && !owner->destroyed) {
        takeBack();
    }
    const bool wasAsked = asked;
    asked = refused = remembered = false;
    changes.clear();
    markers.clear();
    deleting.clear();
    if (wasAsked && !owner->destroyed) {
        owner->call("ACTIONEND_CB");
    }
}

void ScintillaGuard::beginEvent(int eventType)
{
    if (depth++ > 0) {
        return;  // a drop inside a drag the control started is the drag's
    }
    switch (eventType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: eventSource = "KEY"; break;
    case QEvent::InputMethod: eventSource = "INPUTMETHOD"; break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: eventSource = "DROP"; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: eventSource = "MOUSE"; break;
    default: eventSource = "OTHER"; break;
    }
}

void ScintillaGuard::endEvent()
{
    if (--depth == 0 && (asked || refused)) {
        finish();
    }
}
