// The one seam through which every message box, question, file chooser and
// popup menu asks the user: answered from a script in tests, by real Qt
// dialogs otherwise.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <strings.h>

#include "iupInternal.h"
#include "iupQt.h"

namespace {

// One queued reply. When hasExpected is set, the question must contain expected in its title or
// text.
struct Answer {
    std::string expected;
    bool hasExpected = false;
    std::string answer;
};

// The single global state of scripted answering, shared by every seam function and the IupScript*
// calls.
struct Script {
    bool active = false;
    std::deque<Answer> answers;
    // Kept for the IupScriptLast* getters.
    std::string lastKind, lastTitle, lastText, lastLaunched, lastDefault, lastEscape;
    int asked = 0;
    int launched = 0;
    // When set, a question that does not fit the script is reported here and the run goes on; when
    // null, it ends the process.
    void (*onUnexpected)(const char*) = nullptr;
} script;

// A headless run answers from the script even without IupScriptBegin.
bool scripted() { return script.active || iupHeadless(); }

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The queued answer for this question; false (after reporting) when none fits.
bool takeAnswer(const char* kind, const std::string& title, const std::string& text,
                const std::string& choices, std::string* answer)
{
    // Recorded before matching, so IupScriptLastAsked shows a question even when it had no answer.
    script.lastKind = kind;
    script.lastTitle = title;
    script.lastText = text;
    ++script.asked;
    std::string problem;
    if (script.answers.empty()) {
        problem = "no answer queued";
    } else {
        const Answer& next = script.answers.front();
        // The expected text matches as a substring of the title or the text: expected "Save" fits
        // the title "Save changes?".
        if (next.hasExpected && !contains(title, next.expected) && !contains(text, next.expected)) {
            problem = "expected a question containing \"" + next.expected + "\"";
        }
    }
    // Only a fitting answer is taken; on a mismatch the queue is left as it was.
    if (problem.empty()) {
        *answer = script.answers.front().answer;
        script.answers.pop_front();
        return true;
    }
    const std::string description = std::string("unexpected ") + kind + " \"" + title + "\": \"" +
                                    text + "\"" + (choices.empty() ? "" : " [" + choices + "]") +
                                    " (" + problem + ")";
    // With a handler the caller gets false; without one the problem is printed to stderr and the
    // process aborts.
    if (script.onUnexpected != nullptr) {
        script.onUnexpected(description.c_str());
        return false;
    }
    std::fprintf(stderr, "kovra: %s\n", description.c_str());
    std::fflush(stderr);
    std::abort();
}

// Drops the text from a tab on and every '&': "&Open\tCtrl+O" becomes "Open".
std::string plain(const QString& title)
{
    QString t = title;
    const int tab = t.indexOf('\t');
    if (tab >= 0) {
        t = t.left(tab);
    }
    t.remove('&');
    return iupS(t);
}

// The menu item whose title or handle name is the answer, searching submenus.
Ihandle* findItem(Ihandle* menu, const std::string& answer)
{
    // Depth-first in child order; the first item whose handle name or plain title equals the
    // answer wins.
    for (Ihandle* child : menu->children) {
        if (child->kind == "item") {
            const char* title = IupGetAttribute(child, "TITLE");
            const bool named =
                std::find(child->names.begin(), child->names.end(), answer) != child->names.end();
            if (named || (title != nullptr && plain(iupQ(title)) == answer)) {
                return child;
            }
        }
        if (child->kind == "submenu" || child->kind == "menu") {
            if (Ihandle* found = findItem(child, answer)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Pipe-joins the plain titles of all items, submenus included. An item with no title adds an empty
// entry.
void listItems(Ihandle* menu, std::string* out)
{
    for (Ihandle* child : menu->children) {
        if (child->kind == "item") {
            const char* title = IupGetAttribute(child, "TITLE");
            if (!out->empty()) {
                *out += "|";
            }
            *out += title ? plain(iupQ(title)) : "";
        }
        if (child->kind == "submenu" || child->kind == "menu") {
            listItems(child, out);
        }
    }
}

// "Kovra files|*.kovra|All|*.*|" as Qt's "Kovra files (*.kovra);;All (*.*)".
QString qtFilter(const char* extFilter)
{
    // Reads description and pattern pairs and stops at an empty description, so a trailing '|' is
    // harmless. ';' in a pattern becomes a space: "*.c;*.h" gives "(*.c *.h)".
    const QStringList parts = iupQ(extFilter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    return filters.join(";;");
}

QWidget* parentWidget(Ihandle* ih)
{
    // PARENTDIALOG may hold a name or a handle. With neither, the dialog has no parent.
    Ihandle* p = iupNamedOrHandle(ih->stored("PARENTDIALOG"));
    return p != nullptr ? p->control() : nullptr;
}

}  // namespace

// Asks with numbered buttons and returns the 1-based number of the one chosen. A scripted answer
// may be ENTER, ESCAPE, a digit or a label; a real box returns 0 when none of its buttons was
// clicked.
int iupSeamAsk(const char* kind, const char* title, const char* text,
               const std::vector<std::string>& buttons, QWidget* parent, const char* icon,
               int defaultButton, int escapeButton)
{
    const std::string t = title ? title : "", m = text ? text : "";
    const int count = static_cast<int>(buttons.size());
    // 1-based; 0 (or out of range) means the first, respectively the last.
    const int enterAnswer = defaultButton >= 1 && defaultButton <= count ? defaultButton : 1;
    const int escapeAnswer = escapeButton >= 1 && escapeButton <= count ? escapeButton : count;
    auto label = [&buttons](int n) {
        if (n < 1 || n > static_cast<int>(buttons.size())) {
            return std::string();
        }
        std::string b = buttons[static_cast<size_t>(n - 1)];
        b.erase(std::remove(b.begin(), b.end(), '&'), b.end());
        return b;
    };
    // Stored before either path, so tests can check which buttons Enter and Escape would pick.
    script.lastDefault = label(enterAnswer);
    script.lastEscape = label(escapeAnswer);
    if (scripted()) {
        std::string choices;
        for (const std::string& b : buttons) {
            choices += (choices.empty() ? "" : "|") + b;
        }
        std::string answer;
        if (!takeAnswer(kind, t, m, choices, &answer)) {
            // A question that does not fit the script answers as cancel, the last button.
            return static_cast<int>(buttons.size());  // cancel: the last button
        }
        // The keys a user might press by mistake answer as the box would.
        if (strcasecmp(answer.c_str(), "ENTER") == 0) {
            return enterAnswer;
        }
        if (strcasecmp(answer.c_str(), "ESCAPE") == 0) {
            return escapeAnswer;
        }
        // A single digit from 1 to 9 picks by number, and numbers past the end give the last
        // button: "7" with 3 buttons gives 3.
        if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '9') {
            const int n = answer[0] - '0';
            return n <= static_cast<int>(buttons.size()) ? n : static_cast<int>(buttons.size());
        }
        // Otherwise the answer must equal a label, ignoring case and '&'.
        for (size_t i = 0; i < buttons.size(); ++i) {
            QString b = iupQ(buttons[i].c_str());
            b.remove('&');
            if (b.compare(iupQ(answer.c_str()), Qt::CaseInsensitive) == 0) {
                return static_cast<int>(i) + 1;
            }
        }
        // A MESSAGE takes any other answer as its first button.
        if (std::strcmp(kind, "MESSAGE") == 0) {
            return 1;
        }
        std::string problem = "answer \"" + answer + "\" is none of [" + choices + "]";
        if (script.onUnexpected) {
            script.onUnexpected(problem.c_str());
            return static_cast<int>(buttons.size());
        }
        std::fprintf(stderr, "kovra: %s\n", problem.c_str());
        std::abort();
    }
    QMessageBox box(parent);
    box.setWindowTitle(iupQ(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(iupMessageText(iupQ(text)));
    const std::string i = icon ? icon : "";
    box.setIcon(i == "ERROR"      ? QMessageBox::Critical
                : i == "WARNING"  ? QMessageBox::Warning
                : i == "QUESTION" ? QMessageBox::Question
                                  : QMessageBox::Information);
    std::vector<QPushButton*> made;
    for (const std::string& b : buttons) {
        // Every button gets the same role; the result comes only from which one was clicked.
        made.push_back(box.addButton(iupQ(b.c_str()), QMessageBox::AcceptRole));
    }
    // With no buttons escapeAnswer is 0, which would not index made, so defaults are set only when
    // buttons exist.
    if (!made.empty()) {
        box.setDefaultButton(made[static_cast<size_t>(enterAnswer - 1)]);
        box.setEscapeButton(made[static_cast<size_t>(escapeAnswer - 1)]);
    }
    box.exec();
    for (size_t n = 0; n < made.size(); ++n) {
        if (box.clickedButton() == made[n]) {
            return static_cast<int>(n) + 1;
        }
    }
    return 0;
}

int iupSeamFileDialog(Ihandle* ih)
{
    const char* type = ih->stored("DIALOGTYPE");
    const std::string dialogType = type ? type : "OPEN";
    const char* title = ih->stored("TITLE");
    const QString directory = iupQ(ih->stored("DIRECTORY"));
    QString result;
    bool cancelled = false;
    if (scripted()) {
        std::string answer;
        // The text to match describes the type, directory and filter, so an expected text such as
        // "SAVE" can pick the right dialog.
        const std::string what = dialogType + " in \"" + iupS(directory) + "\" filter \"" +
                                 (ih->stored("EXTFILTER") ? ih->stored("EXTFILTER") : "") + "\"";
        if (!takeAnswer("FILE", title ? title : "", what, "", &answer)) {
            cancelled = true;
        }
        result = iupQ(answer.c_str());
        // An empty answer counts as cancel, as does a question the script did not fit.
        cancelled = cancelled || result.isEmpty();
    } else {
        QWidget* parent = parentWidget(ih);
        QString start = directory;
        if (const char* file = ih->stored("FILE")) {
            // FILE is joined to DIRECTORY with '/', or used alone when there is no directory.
            start = start.isEmpty() ? iupQ(file) : start + "/" + iupQ(file);
        }
        const QString filter = qtFilter(ih->stored("EXTFILTER"));
        if (strcasecmp(dialogType.c_str(), "DIR") == 0) {
            result = QFileDialog::getExistingDirectory(parent, iupQ(title), start);
        } else if (strcasecmp(dialogType.c_str(), "SAVE") == 0) {
            // NOOVERWRITEPROMPT=YES: the program asks itself, about the name
            // the file will have once it has added its extension.
            const char* noPrompt = ih->stored("NOOVERWRITEPROMPT");
            // The overwrite prompt is off only when NOOVERWRITEPROMPT is YES, ignoring case.
            const bool ask = noPrompt == nullptr || strcasecmp(noPrompt, "YES") != 0;
            result = QFileDialog::getSaveFileName(
                parent, iupQ(title), start, filter, nullptr,
                ask ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
        } else {
            result = QFileDialog::getOpenFileName(parent, iupQ(title), start, filter);
        }
        cancelled = result.isEmpty();
    }
    if (cancelled) {
        // STATUS -1 with VALUE cleared marks a cancel.
        IupSetStrAttribute(ih, "STATUS", "-1");
        IupSetStrAttribute(ih, "VALUE", nullptr);
        return IUP_NOERROR;
    }
    const bool exists = QFileInfo::exists(result);
    // STATUS 0 for a directory or an existing file, 1 for a new name.
    IupSetStrAttribute(ih, "STATUS",
                       strcasecmp(dialogType.c_str(), "DIR") == 0 || exists ? "0" : "1");
    IupSetStrAttribute(ih, "VALUE", iupS(result).c_str());
    return IUP_NOERROR;
}

// Shows a popup menu, or scripted, names the chosen item, which gets the same handling as a user's
// choice.
int iupSeamMenu(Ihandle* menu, int x, int y)
{
    if (scripted()) {
        std::string items, answer;
        listItems(menu, &items);
        // The item list serves as both the question's text and its choices. An empty answer
        // dismisses the menu without a choice.
        if (!takeAnswer("MENU", "", items, items, &answer) || answer.empty()) {
            return IUP_NOERROR;
        }
        if (Ihandle* item = findItem(menu, answer)) {
            iupMenuItemChosen(item);
            return IUP_NOERROR;
        }
        const std::string problem = "menu answer \"" + answer + "\" is none of [" + items + "]";
        if (script.onUnexpected) {
            script.onUnexpected(problem.c_str());
            return IUP_NOERROR;
        }
        std::fprintf(stderr, "kovra: %s\n", problem.c_str());
        std::abort();
    }
    QMenu* m = iupMenuWidget(menu);
    QPoint at = QCursor::pos();
    // Only coordinates that are none of IUP_MOUSEPOS, IUP_CURRENT or IUP_CENTER replace the
    // cursor's.
    if (x != IUP_MOUSEPOS && x != IUP_CURRENT && x != IUP_CENTER) {
        at.setX(x);
    }
    if (y != IUP_MOUSEPOS && y != IUP_CURRENT && y != IUP_CENTER) {
        at.setY(y);
    }
    m->exec(at);
    return IUP_NOERROR;
}

// When scripted, it records what would be launched and returns true. Otherwise it records nothing
// and returns false.
bool iupSeamLaunch(const char* what)
{
    if (!scripted()) {
        return false;
    }
    script.lastLaunched = what ? what : "";
    ++script.launched;
    return true;
}

int IupAlarm(const char* title, const char* message, const char* b1, const char* b2, const char* b3)
{
    std::vector<std::string> buttons;
    // Null buttons are skipped, so later ones move up: b1 "Yes", b2 null and b3 "No" make "No"
    // button 2.
    for (const char* b : {b1, b2, b3}) {
        if (b != nullptr) {
            buttons.push_back(b);
        }
    }
    if (buttons.empty()) {
        buttons.push_back("OK");
    }
    const int answer =
        iupSeamAsk("QUESTION", title, message, buttons, QApplication::activeWindow(), "QUESTION");
    // A box closed without a button answers as the last button.
    return answer == 0 ? static_cast<int>(buttons.size()) : answer;
}

// Resets all script state except the onUnexpected handler.
void IupScriptBegin()
{
    script.answers.clear();
    script.active = true;
    script.asked = 0;
    script.lastKind.clear();
    script.lastTitle.clear();
    script.lastText.clear();
    script.lastLaunched.clear();
    script.launched = 0;
    script.lastDefault.clear();
    script.lastEscape.clear();
}

void IupScriptAnswer(const char* expected, const char* answer)
{
    Answer a;
    // With a null expected, the answer fits any question.
    a.hasExpected = expected != nullptr;
    a.expected = expected ? expected : "";
    a.answer = answer ? answer : "";
    script.answers.push_back(a);
}

int IupScriptPending() { return static_cast<int>(script.answers.size()); }

// The pointers stay valid until the next question overwrites the strings.
const char* IupScriptLastAsked(const char** title, const char** text)
{
    if (title) {
        *title = script.lastTitle.c_str();
    }
    if (text) {
        *text = script.lastText.c_str();
    }
    return script.lastKind.c_str();
}

const char* IupScriptLastDefault() { return script.lastDefault.c_str(); }

const char* IupScriptLastEscape() { return script.lastEscape.c_str(); }

int IupScriptAskedCount() { return script.asked; }

int IupScriptEnd()
{
    // Returns how many answers went unused, then discards them. A headless run stays scripted
    // after this.
    const int left = static_cast<int>(script.answers.size());
    script.answers.clear();
    script.active = false;
    return left;
}

void IupScriptOnUnexpected(void (*handler)(const char*)) { script.onUnexpected = handler; }

const char* IupScriptLastLaunched() { return script.lastLaunched.c_str(); }

int IupScriptLaunchedCount() { return script.launched; }

bool iupSeamScripted() { return scripted(); }

// Shows a dialog and, for at most 50 rounds, clicks the element named by each answer. It stops
// once the dialog is destroyed or hidden, or closes it on an empty or unfit answer.
int iupSeamDialog(Ihandle* dialog)
{
    IupShow(dialog);
    IupFlush();
    for (int round = 0; round < 50; ++round) {
        if (dialog->destroyed || dialog->control() == nullptr || !dialog->control()->isVisible()) {
            return IUP_NOERROR;
        }
        const char* title = IupGetAttribute(dialog, "TITLE");
        std::string answer;
        if (!takeAnswer("DIALOG", title ? title : "", "a button to click, or \"\" to close", "",
                        &answer) ||
            answer.empty()) {
            // If the dialog survives close(), it is hidden so the run can go on.
            dialog->control()->close();
            IupFlush();
            if (!dialog->destroyed && dialog->control() != nullptr) {
                dialog->control()->hide();
            }
            return IUP_NOERROR;
        }
        // The answer must be a handle name registered with IupGetHandle.
        Ihandle* button = IupGetHandle(answer.c_str());
        if (button == nullptr) {
            const std::string problem = "dialog answer \"" + answer + "\" names no element";
            if (script.onUnexpected) {
                script.onUnexpected(problem.c_str());
            } else {
                std::fprintf(stderr, "kovra: %s\n", problem.c_str());
                std::abort();
            }
            // After an unknown name has been reported, the dialog is hidden so the run is not
            // stuck.
            dialog->control()->hide();
            return IUP_NOERROR;
        }
        IupTestClick(button);
        // The flush lets a click that hides or destroys the dialog be seen at the next round's
        // check.
        IupFlush();
    }
    return IUP_NOERROR;
}
