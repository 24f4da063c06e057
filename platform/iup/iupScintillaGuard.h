// The text control's guard in front of the user's changes: every change a
// key, a key command of the control's own key map, a paste, a middle click,
// a drop, the input method or undo makes is put to the element's ACTION
// callback (ih, insert, pos, length, text): a deletion before it happens,
// an insertion as soon as it is in (the control tells its text only then).
// When ACTION refuses one change (IUP_IGNORE), the whole user action it
// belongs to is taken back before the event ends, so a command is never
// half done. Text the program sends is never asked.
#pragma once

#include <string>
#include <vector>

#include "iup.h"

class QsciScintillaBase;

class ScintillaGuard {
public:
    // programChanges: above 0 while the program itself changes the text.
    ScintillaGuard(QsciScintillaBase* editor, Ihandle* owner, int* programChanges);

    // Around every event the control handles (keys, mouse, drops, input
    // method): the changes of one event are one user action. At the end of
    // the outermost, a refused action is taken back, and ACTIONEND_CB (ih)
    // runs when ACTION was asked, so the program may change the text then.
    void beginEvent(int eventType);
    void endEvent();
    // What the user action under way came from: "KEY" (a key and the
    // control's key commands), "INPUTMETHOD", "DROP", "MOUSE" (clicks, and
    // drags started inside the control), "OTHER", or "" outside any event.
    // Read by ACTION through the element's ACTIONSOURCE attribute.
    const char* source() const { return depth > 0 ? eventSource : ""; }

    // Every modification the control reports (SCN_MODIFIED).
    void modified(int type, int position, int length, const char* text);
    // True while a refused action waits to be taken back.
    bool refusing() const { return refused; }

private:
    struct Change {
        bool insert;
        long position;
        std::string text;
    };
    bool guarded() const;
    // Markers, selection and the view's place as they stood before the
    // action's first change.
    void remember();
    int ask(int insert, int position, int length, const char* text);
    void takeBack();
    void finish();

    QsciScintillaBase* editor;
    Ihandle* owner;
    int* programChanges;
    int depth = 0;
    const char* eventSource = "";
    bool asked = false;
    bool refused = false;
    bool remembered = false;
    bool finishQueued = false;
    std::vector<Change> changes;  // the user's changes that happened, in order
    std::string deleting;         // the text of the deletion under way
    std::vector<long> markers;    // marker bits of each line
    long anchor = 0;
    long caret = 0;
    long firstLine = 0;  // the view's place
    long xOffset = 0;
};
