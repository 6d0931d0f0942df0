#include "theme/CorvatFonts.h"

#include "theme/CorvatColors.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A face's file from the library's resources. They are stored uncompressed, so the font
// database is handed the bytes where they lie: no copy of the faces is made on the heap.
QByteArray fontData(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool corvatLoadFonts()
{
    static const bool loaded = [] {
        bool all = true;
        const QStringList faces{QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("SemiBold"),
                                QStringLiteral("Bold"), QStringLiteral("ExtraBold")};
        for (const QString &face : faces) {
            const QString path = QStringLiteral(":/corvat/fonts/Inter-%1.otf").arg(face);
            if (QFontDatabase::addApplicationFontFromData(fontData(path)) < 0)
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
    // At least 1, because Qt rejects a pixel size of 0 or less; 14.5 becomes 15. The tracking
    // below uses the unrounded size.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, interTracking(size));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
