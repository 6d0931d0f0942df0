#include "theme/CorvatFonts.h"

#include "theme/CorvatColors.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

bool corvatLoadFonts()
{
    static const bool loaded = [] {
        bool all = true;
        const QStringList faces{QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("SemiBold"),
                                QStringLiteral("Bold"), QStringLiteral("ExtraBold")};
        for (const QString &face : faces) {
            const QString path = QStringLiteral(":/corvat/fonts/Inter-%1.otf").arg(face);
            if (QFontDatabase::addApplicationFont(path) < 0)
                all = false;
        }
        QGuiApplication::setFont(corvatFont(14));
        return all;
    }();
    return loaded;
}

QString corvatFontFamily()
{
    return QStringLiteral("Inter");
}

QFont corvatFont(double size, int weight)
{
    QFont font(corvatFontFamily());
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, interTracking(size));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
