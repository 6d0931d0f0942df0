/*
 * Passes plain text to and from the application's clipboard; without a clipboard, writing does
 * nothing and reading gives an empty string.
 */
#include "CorvatClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void CorvatClipboard::setText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString CorvatClipboard::text() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}
