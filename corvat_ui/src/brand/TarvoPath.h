#pragma once

#include <QPainterPath>
#include <QString>

#include <stdexcept>

// A path text that cannot be drawn: what() is the message, source() the whole text.
class TarvoPathError : public std::runtime_error {
public:
    TarvoPathError(const QString &message, QString source);
    const QString &source() const { return m_source; }

private:
    QString m_source;
};

// The outline of a path text, parsed once per process and kept (text → outline).
//
// The path language: command letters M (x y: start a sub-path; further pairs draw
// lines), L (x y), H (x), V (y), Q (x1 y1 x y), C (x1 y1 x2 y2 x y) and Z (close), all
// coordinates absolute, each command repeating while numbers follow it. Numbers are
// decimals with an optional minus sign and fraction, no exponent; separators, blanks and
// lower-case letters are skipped. Filled with the non-zero rule.
//
// Throws TarvoPathError "TarvoLogo: the command «X» is not drawn" for numbers under any
// other command: numbers before the first command («»), an unknown command letter such
// as «A», numbers after Z; and for a command whose last numbers are incomplete.
QPainterPath tarvoPath(const QString &text);

// The same outline parsed afresh, kept nowhere: for callers that see many texts.
QPainterPath parseTarvoPath(const QString &text);
