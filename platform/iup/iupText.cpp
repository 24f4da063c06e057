// Texts laid out for the screen: shortened to a width, or broken only
// between words.
#include <algorithm>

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

// The longest start of text that ends before a blank (whole words only)
// and is at most room wide, trimmed; empty when not even the first word
// fits.
QString wholeWordsFitting(const QString& text, const QFontMetrics& metrics, int room)
{
    QString kept;
    for (qsizetype blank = text.indexOf(' '); blank >= 0; blank = text.indexOf(' ', blank + 1)) {
        const QString start = text.left(blank).trimmed();
        if (metrics.horizontalAdvance(start) > room) {
            break;
        }
        kept = start;
    }
    if (metrics.horizontalAdvance(text) <= room) {
        kept = text;
    }
    return kept;
}

// The start of a message's head that names what it is about: up to the
// first ':' that ends a word after at least three words ("Not saved: the
// field Thickness (um):", "invalid value for Voltage.Step in [Voltage]:"),
// else the whole head.
QString namingStart(const QString& head)
{
    int words = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const bool ends = i + 1 == head.size() || head[i + 1] == ' ';
        if (head[i] != ' ' && ends) {
            ++words;
            if (head[i] == ':' && words >= 3) {
                return head.left(i + 1);
            }
        }
    }
    return head;
}

// A closing range shortened to the limit itself: "(accepted: at most
// 0.224 V, a fifth of ...)" keeps "(accepted: at most 0.224 V" and closes
// with an ellipsis; a group without such a limit stays as it is.
QString rangeLimit(const QString& tail)
{
    const qsizetype label = tail.indexOf(": ");
    const qsizetype comma = label < 0 ? -1 : tail.indexOf(", ", label + 2);
    const qsizetype colon = label < 0 ? -1 : tail.indexOf(": ", label + 2);
    const qsizetype end = comma < 0 ? colon : (colon < 0 ? comma : std::min(comma, colon));
    return end < 0 ? tail : tail.left(end + 1) + " " + ELLIPSIS + ")";
}

// head ... tail with as many whole words of head as fit, or empty.
QString keepBoth(const QString& head, const QString& tail, const QFontMetrics& metrics, int width)
{
    const QString kept = wholeWordsFitting(
        head, metrics, width - metrics.horizontalAdvance(" " + ELLIPSIS + " " + tail));
    return kept.isEmpty() ? QString() : kept + " " + ELLIPSIS + " " + tail;
}

}  // namespace

QString iupElideText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    // A message names its field or key first and may close with the range
    // it accepts: both are kept, the words between them give way, and no
    // word is cut - a part of a key's name would name another. Where the
    // name and the whole range do not fit side by side, the range keeps its
    // limit and drops its explanation.
    const qsizetype group = closingGroup(text);
    if (group > 0) {
        const QString head = text.left(group).trimmed();
        const QString tail = text.mid(group);
        const qsizetype naming = namingStart(head).size();
        const QString whole = keepBoth(head, tail, metrics, width);
        if (whole.size() - tail.size() - 3 >= naming) {
            return whole;
        }
        const QString limit = rangeLimit(tail);
        const QString shortened = limit != tail ? keepBoth(head, limit, metrics, width) : QString();
        if (shortened.size() - limit.size() - 3 >= naming) {
            return shortened;
        }
        if (!whole.isEmpty()) {
            return whole;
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
        // What is said of the name does not fit beside it: the name gives up
        // all its letters and what is said keeps its first words (the
        // reason), rather than the message ending before the name.
        const QString said =
            wholeWordsFitting(after, metrics,
                              width - metrics.horizontalAdvance(before + ELLIPSIS) -
                                  metrics.horizontalAdvance(" " + ELLIPSIS));
        if (said.size() > 2) {
            return before + ELLIPSIS + said + " " + ELLIPSIS;
        }
    }
    const QString head =
        wholeWordsFitting(text, metrics, width - metrics.horizontalAdvance(" " + ELLIPSIS));
    if (!head.isEmpty()) {
        return head + " " + ELLIPSIS;
    }
    // A first word wider than the line: only its start can show.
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
