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
    void beginEvent() { ++depth; }
    void endEvent();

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
    // Markers and selection as they stood before the action's first change.
    void remember();
    int ask(int insert, int position, int length, const char* text);
    void takeBack();
    void finish();

    QsciScintillaBase* editor;
    Ihandle* owner;
    int* programChanges;
    int depth = 0;
    bool asked = false;
    bool refused = false;
    bool remembered = false;
    bool finishQueued = false;
    std::vector<Change> changes;  // the user's changes that happened, in order
    std::string deleting;         // the text of the deletion under way
    std::vector<long> markers;    // marker bits of each line
    long anchor = 0;
    long caret = 0;
};
