// Walks the editor's parameter dialogs as a user who only looks would: each
// dialog of the main window's registry opened, every layer, contact and
// trap of its inner lists shown in turn, and OK pressed with nothing typed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "App.h"
#include "WindowMain.h"
#include "document.h"
#include "iup.h"

// The lists of a dialog that choose which records its fields show.
inline const char* const DIALOG_VIEW_LISTS[] = {"LayerList", "ContactList", "TrapList"};

// Chooses an item of a list as a click would (its ACTION with the item).
inline void chooseListItem(Ihandle* list, int item)
{
    IupSetInt(list, "VALUE", item);
    auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
        reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
    if (action != nullptr) {
        action(list, IupGetAttribute(list, "VALUESTRING"), item, 1);
    }
    IupFlush();
}

// Presses a button as a click would.
inline void pressButton(Ihandle* button)
{
    auto action = reinterpret_cast<int (*)(Ihandle*)>(IupGetCallback(button, "ACTION"));
    ASSERT_NE(action, nullptr);
    action(button);
    IupFlush();
}

// Opens the dialog, shows each item of its view lists in turn and presses
// OK; the dialog must close, and a document that was not modified is not.
inline void lookAndOk(const std::string& dialog)
{
    SCOPED_TRACE(dialog);
    const bool modified = Document_isModified(App_getDocument()) != 0;
    WindowMain_openDialog(dialog.c_str());
    IupFlush();
    ASSERT_NE(IupGetHandle(dialog.c_str()), nullptr) << "opened";
    for (const char* word : DIALOG_VIEW_LISTS) {
        Ihandle* list = IupGetHandle((dialog + "_" + word).c_str());
        if (list == nullptr || IupGetInt(list, "ACTIVE") == 0) {
            continue;
        }
        const int count = IupGetInt(list, "COUNT");
        for (int item = 1; item <= count; ++item) {
            chooseListItem(list, item);
        }
    }
    Ihandle* ok = IupGetHandle((dialog + "_OK").c_str());
    ASSERT_NE(ok, nullptr);
    pressButton(ok);
    const char* message = IupGetAttribute(IupGetHandle((dialog + "_Message").c_str()), "TITLE");
    EXPECT_EQ(IupGetHandle(dialog.c_str()), nullptr)
        << "OK closed it; it says: " << (message != nullptr ? message : "");
    if (!modified) {
        EXPECT_FALSE(Document_isModified(App_getDocument())) << "looking changed nothing";
    }
}

inline void lookAndOkInEveryDialog()
{
    for (const std::string& dialog : WindowMain_dialogNames()) {
        lookAndOk(dialog);
    }
}
