// A network's logo as downloaded: any bytes, never a crash, decoded and drawn at a
// logo's sizes as the logo item draws it; bytes that are no picture draw nothing.
#include "FuzzSupport.h"

#include "widgets/CorvatLogoImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CorvatLogoImage logo;
    logo.setBytes(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (!(logo.aspect() > 0))
        std::abort();
    for (const QSize area : {QSize(48, 48), QSize(160, 40)}) {
        logo.setSize(area);
        QImage canvas(area, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            logo.paint(&painter);
        }
        if (!logo.decoded() && canvas != [&] {
                QImage empty(area, QImage::Format_ARGB32_Premultiplied);
                empty.fill(Qt::transparent);
                return empty;
            }())
            std::abort();
    }
    return 0;
}
