/*
 * Turns the text of an outline into a QPainterPath and keeps the result for later paints.
 * tarvoPath() looks in a table first and, on a miss, parses, counts and stores; parseTarvoPath()
 * goes straight to the parser and touches neither table nor count. The parser walks the tokens
 * with a current command, a current point and a buffer of numbers not yet used, and throws
 * TarvoPathError on the first thing it cannot draw.
 */
#include "brand/TarvoPath.h"
#include "brand/TarvoPath_p.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <utility>

namespace {

// Kept for the life of the process: the artwork is a handful of texts.
QHash<QString, QPainterPath> &paths()
{
    static QHash<QString, QPainterPath> cache;
    return cache;
}

int parsed = 0;

[[noreturn]] void notDrawn(const QString &command, const QString &text)
{
    throw TarvoPathError(QStringLiteral("TarvoLogo: the command «%1» is not drawn").arg(command), text);
}

// How many numbers complete one step of a command. Z falls under -1 too: parseOnce() closes the
// sub-path before asking, so only numbers that follow a Z are refused.
int numbersOf(QChar command)
{
    switch (command.unicode()) {
    case 'M':
    case 'L': return 2;
    case 'H':
    case 'V': return 1;
    case 'Q': return 4;
    case 'C': return 6;
    default: return -1;
    }
}

QPainterPath parseOnce(const QString &text)
{
    // 1. Command letters and decimal numbers; everything else is skipped. Every capital
    //    letter is taken as a command so that one the language lacks is reported.
    static const QRegularExpression token(QStringLiteral("[A-Z]|-?\\d*\\.?\\d+"));

    QPainterPath path;
    // Qt's default is the odd-even rule, which would leave holes where contours of the same
    // direction overlap.
    path.setFillRule(Qt::WindingFill);
    // 2. The current command and point.
    QString command;
    double x = 0, y = 0;
    QList<double> numbers;

    // A minus sign or a second point also starts a new number: 10-5 reads as 10 and -5, and 1.5.5
    // as 1.5 and .5.
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QString t = it.next().captured();
        if (t.front().isLetter()) {
            // Complete groups have already emptied the buffer, so what is left belongs to the
            // previous command, which the message names.
            if (!numbers.isEmpty())
                throw TarvoPathError(QStringLiteral("TarvoLogo: the command «%1» is short of numbers").arg(command),
                                     text);
            command = t;
            if (command == QLatin1String("Z"))
                path.closeSubpath();
            else if (numbersOf(command.front()) < 0)
                notDrawn(command, text);
            continue;
        }
        const int needed = command.isEmpty() ? -1 : numbersOf(command.front());
        if (needed < 0)
            notDrawn(command, text);
        numbers.append(t.toDouble());
        if (numbers.size() < needed)
            continue;

        // 3. Absolute coordinates; the command repeats while numbers follow (M as L).
        const QList<double> n = std::exchange(numbers, {});
        // For "M 0 0 10 0 H 20" the first pair moves to (0, 0) and turns the command into L, the
        // second draws to (10, 0), and H draws to (20, 0) with y kept.
        switch (command.front().unicode()) {
        case 'M':
            x = n[0];
            y = n[1];
            path.moveTo(x, y);
            command = QStringLiteral("L");
            break;
        case 'L':
            x = n[0];
            y = n[1];
            path.lineTo(x, y);
            break;
        case 'H':
            x = n[0];
            path.lineTo(x, y);
            break;
        case 'V':
            y = n[0];
            path.lineTo(x, y);
            break;
        case 'Q':
            x = n[2];
            y = n[3];
            path.quadTo(n[0], n[1], x, y);
            break;
        case 'C':
            x = n[4];
            y = n[5];
            path.cubicTo(n[0], n[1], n[2], n[3], x, y);
            break;
        }
    }
    if (!numbers.isEmpty())
        throw TarvoPathError(QStringLiteral("TarvoLogo: the command «%1» is short of numbers").arg(command), text);
    return path;
}

} // namespace

TarvoPathError::TarvoPathError(const QString &message, QString source)
    : std::runtime_error(message.toStdString())
    , m_source(std::move(source))
{
}

QPainterPath tarvoPath(const QString &text)
{
    auto found = paths().constFind(text);
    if (found != paths().constEnd())
        return *found;
    // A throw leaves before the count and the insert, so a bad text is never stored and fails
    // again at the next call.
    QPainterPath path = parseOnce(text);
    ++parsed;
    paths().insert(text, path);
    return path;
}

int tarvoPathsParsed()
{
    return parsed;
}

QPainterPath parseTarvoPath(const QString &text)
{
    return parseOnce(text);
}
