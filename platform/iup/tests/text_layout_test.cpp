// Texts laid out for the screen: a label with ELLIPSIS=YES shows a long
// text shortened with its closing range whole and the whole text in its
// tip; a message box's text breaks only between words.
#include <QApplication>
#include <QFontMetrics>
#include <QTextLayout>

#include <string>

#include "iupQt.h"
#include "iupTestApp.h"

namespace {

const QString ELLIPSIS = QStringLiteral("\u2026");

const char* const TEXTS[] = {
    "Not saved: the field Thickness (um): invalid value for Thickness: 0.00000123456789 "
    "(accepted: from 0.0001 to 10000 um)",
    "Not saved: AM1.5 light needs a voltage source, and Voltage is None: choose a sweep or a "
    "bias file, or Sweep <QE>",
    "'/home/user/devices/v7-unknown.kovra' saved",
    "short",
};

TEST(ElideText, EveryTextFitsAndAClosingRangeStaysWhole)
{
    const QFontMetrics metrics(QApplication::font());
    for (const char* raw : TEXTS) {
        const QString text = QString::fromUtf8(raw);
        const int full = metrics.horizontalAdvance(text);
        for (int width = 40; width <= full + 20; width += 7) {
            const QString shown = iupElideText(text, metrics, width);
            SCOPED_TRACE(std::string(raw) + " at " + std::to_string(width) +
                         " px: " + shown.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
            if (full <= width) {
                EXPECT_EQ(shown, text);
                continue;
            }
            EXPECT_TRUE(shown.contains(ELLIPSIS));
            const qsizetype range = text.lastIndexOf("(accepted: ");
            const QString tail = range >= 0 ? text.mid(range) : QString();
            // The range is kept whole wherever the field's name still shows.
            if (range >= 0 && width >= metrics.horizontalAdvance("Not saved: the field " + tail)) {
                EXPECT_TRUE(shown.endsWith(ELLIPSIS + " " + tail));
                EXPECT_TRUE(shown.startsWith("Not saved: "));
            }
        }
    }
}

// A message about a file keeps what was done with it: the path gives up
// letters in its middle, inside its quotes.
TEST(ElideText, AQuotedPathLosesLettersInsideItsQuotes)
{
    const QFontMetrics metrics(QApplication::font());
    const QString text = QString::fromUtf8(TEXTS[2]);
    const int least = metrics.horizontalAdvance("'MMMMM" + ELLIPSIS + "' saved");
    for (int width = least; width < metrics.horizontalAdvance(text); width += 5) {
        const QString shown = iupElideText(text, metrics, width);
        SCOPED_TRACE(std::to_string(width) + " px: " + shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        EXPECT_TRUE(shown.startsWith("'/"));
        EXPECT_TRUE(shown.endsWith("' saved"));
        EXPECT_TRUE(shown.contains(ELLIPSIS));
    }
}

// A shortened message keeps its sense: what it starts with (the field or
// key it names) is kept in whole words, never cut inside one ("Voltag..."),
// the closing range stays whole, and the ellipsis stands between them.
struct NamedMessage {
    const char* text;
    const char* naming;  // the beginning that names the field or key
    const char* limit;   // the range's limit, kept when its explanation goes
};

const NamedMessage NAMED[] = {
    {"Not saved: the field Thickness (um): invalid value for Thickness: 0.00000123456789 "
     "(accepted: from 0.0001 to 10000 um)",
     "Not saved: the field Thickness (um):", "(accepted: from 0.0001 to 10000 um)"},
    {"Not saved: the field Step (V): invalid value for Voltage.Step in [Voltage]: 0.28 "
     "(accepted: at most 0.224 V, a fifth of the bandgap of Layer1, 1.12 eV)",
     "Not saved: the field Step (V):", "(accepted: at most 0.224 V,"},
    {"invalid value for Voltage.Step in [Voltage]: 0.28 (accepted: at most 0.224 V, a fifth "
     "of the bandgap of Layer1, 1.12 eV)",
     "invalid value for Voltage.Step in [Voltage]:", "(accepted: at most 0.224 V,"},
    {"variable $n = 0 refused: invalid value for Trap.Count in [Layer2]: 0 (accepted: from 1 to "
     "5 with a Trap.Model: a trap model makes Trap.Count traps)",
     "variable $n = 0 refused:", "(accepted: from 1 to 5 with a Trap.Model:"},
    {"Not saved: AM1.5 light needs a voltage source, and Voltage is None: choose a sweep or a "
     "bias file, or Sweep <QE>",
     "Not saved: AM1.5 light", ""},
};

TEST(ElideText, AShortenedMessageKeepsItsNamingStartAndItsRangeWhole)
{
    const QFontMetrics metrics(QApplication::font());
    for (const NamedMessage& m : NAMED) {
        const QString text = QString::fromUtf8(m.text);
        const QString naming = QString::fromUtf8(m.naming);
        const qsizetype range = text.lastIndexOf("(accepted: ");
        const QString tail = range >= 0 ? text.mid(range) : QString();
        const int full = metrics.horizontalAdvance(text);
        for (int width = 40; width < full; width += 5) {
            const QString shown = iupElideText(text, metrics, width);
            SCOPED_TRACE(std::string(m.text) + " at " + std::to_string(width) +
                         " px: " + shown.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
            const qsizetype cut = shown.indexOf(ELLIPSIS);
            ASSERT_GE(cut, 0);
            // What stands before the ellipsis is the text's own start, up
            // to a blank: no word is cut.
            const QString kept = shown.left(cut).trimmed();
            const QString firstWord = text.section(' ', 0, 0);
            if (metrics.horizontalAdvance(firstWord + " " + ELLIPSIS) <= width) {
                EXPECT_TRUE(text.startsWith(kept));
                EXPECT_TRUE(text.size() == kept.size() || text[kept.size()] == ' ');
            }
            // Where the naming start and the range fit, both are shown whole.
            const QString wanted =
                naming + " " + ELLIPSIS + (tail.isEmpty() ? QString() : " " + tail);
            if (width >= metrics.horizontalAdvance(wanted)) {
                EXPECT_TRUE(shown.startsWith(naming));
                EXPECT_TRUE(shown.endsWith(tail.isEmpty() ? ELLIPSIS : ELLIPSIS + " " + tail));
            }
            // Narrower, the naming start stays with the range's limit, and
            // the range's explanation gives way.
            const QString limit = QString::fromUtf8(m.limit);
            const QString limited = naming + " " + ELLIPSIS + " " + limit + " " + ELLIPSIS + ")";
            if (!tail.isEmpty() && width >= metrics.horizontalAdvance(limited)) {
                EXPECT_TRUE(shown.startsWith(naming));
                EXPECT_TRUE(shown.contains(ELLIPSIS + " " + limit));
                EXPECT_TRUE(shown.endsWith(")"));
            }
        }
    }
}

TEST(ElideText, ALabelShowsTheShortTextAndTipsTheWholeOne)
{
    Ihandle* label = IupLabel("");
    IupSetAttributes(label, "EXPAND=HORIZONTAL, ELLIPSIS=YES");
    Ihandle* dialog = IupDialog(IupVbox(label, nullptr));
    IupSetAttribute(dialog, "RASTERSIZE", "300x80");
    IupShow(dialog);
    const std::string text = TEXTS[0];
    IupSetStrAttribute(label, "TITLE", text.c_str());
    QApplication::processEvents();
    const std::string shown = IupGetAttribute(label, "SHOWNTITLE");
    EXPECT_EQ(IupGetAttribute(label, "TITLE"), text) << "the program reads the whole text";
    EXPECT_NE(shown, text);
    EXPECT_NE(shown.find("\u2026 (accepted: from 0.0001 to 10000 um)"), std::string::npos) << shown;
    EXPECT_EQ(IupGetAttribute(label, "TIP"), text);
    // The long text did not widen the window.
    EXPECT_LE(iupWidget(dialog)->width(), 300);

    IupSetAttribute(label, "TITLE", "short");
    QApplication::processEvents();
    EXPECT_STREQ(IupGetAttribute(label, "SHOWNTITLE"), "short");
    EXPECT_STREQ(IupGetAttribute(label, "TIP"), "") << "nothing left out, no tip";
    IupDestroy(dialog);
}

// Every line of the laid-out text starts after a blank (or at the start).
std::string breaksInsideWords(const QString& laidOut, int width)
{
    QTextLayout layout(laidOut, QApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::string bad;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        if (start > 0 && !laidOut[start - 1].isSpace()) {
            bad += "[" + laidOut.mid(start - 8, 16).toStdString() + "]";
        }
    }
    layout.endLayout();
    return bad;
}

TEST(MessageText, LinesBreakOnlyBetweenWords)
{
    const QString question = QString::fromUtf8(
        "Saving writes 'v7-unknown.kovra' without 2 lines of '/tmp/kovradevice-x/a-b/"
        "v7-unknown.kovra' that the editor does not know (the first: line 6, unknown key "
        "skipped: Foo; see the output). They are lost. Save anyway?");
    const QString laidOut = iupMessageText(question);
    QString visible = laidOut;
    visible.remove(QChar(0x2060));
    EXPECT_EQ(visible, question) << "the text reads the same";
    for (int width = 60; width <= 600; width += 10) {
        EXPECT_EQ(breaksInsideWords(laidOut, width), "") << width << " px";
    }
}

}  // namespace
