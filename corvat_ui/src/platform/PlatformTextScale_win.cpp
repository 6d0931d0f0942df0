#include "platform/PlatformTextScale.h"

#include <QSettings>

#include <algorithm>

double platformTextScale()
{
    const QSettings accessibility(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
                                  QSettings::NativeFormat);
    bool ok = false;
    const int percent = accessibility.value(QStringLiteral("TextScaleFactor"), 100).toInt(&ok);
    if (!ok || percent <= 0)
        return 1.0;
    return std::clamp(percent / 100.0, 1.0, 2.25);
}
