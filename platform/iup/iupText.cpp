// Texts laid out for the screen: shortened to a width, or broken only
// between words.
#include <QChar>

#include "iupQt.h"

namespace {

const QChar WORD_JOINER(0x2060);
const QString ELLIPSIS = QStringLiteral("\u2026");

// The start of the last group in parentheses that closes the text, or -1.
qsizetype closingGroup(const QString& text)
{
    if (!text.endsWith(')')) {
        return -1;
    }
    int depth = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == ')') {
            ++depth;
        } else if (text[i] == '(' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

QString iupElideText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const qsizetype group = closingGroup(text);
    if (group > 0) {
        const QString tail = text.mid(group);
        const int room = width - metrics.horizontalAdvance(" " + tail);
        // The head keeps at least a few characters, or the text would lose
        // what the range belongs to.
        if (room > metrics.horizontalAdvance("MMMM" + ELLIPSIS)) {
            const QString head =
                metrics.elidedText(text.left(group).trimmed(), Qt::ElideRight, room);
            return head + (head.endsWith(ELLIPSIS) ? "" : ELLIPSIS) + " " + tail;
        }
    }
    // A quoted name (a path) gives up letters inside its quotes, so that
    // what the message says of it stays: "'/home/…/cell.kovra' saved".
    const qsizetype open = text.indexOf('\'');
    const qsizetype close = open >= 0 ? text.indexOf('\'', open + 1) : -1;
    if (group < 0 && close > open + 1) {
        const QString before = text.left(open + 1);
        const QString after = text.mid(close);
        const int room =
            width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        if (room > metrics.horizontalAdvance("MMMM" + ELLIPSIS)) {
            const QString name = text.mid(open + 1, close - open - 1);
            return before + metrics.elidedText(name, Qt::ElideMiddle, room) + after;
        }
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString iupMessageText(const QString& text)
{
    // Inside a word (a run without blanks), every character that is not a
    // letter or digit gets a word joiner after it, so the line breaker finds
    // no place to break there.
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        out += c;
        const bool inWord = !c.isSpace() && i + 1 < text.size() && !text[i + 1].isSpace();
        if (inWord && !c.isLetterOrNumber()) {
            out += WORD_JOINER;
        }
    }
    return out;
}
