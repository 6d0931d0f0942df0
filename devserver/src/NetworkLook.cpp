/*
 * Draws a network's logo as a PNG and assembles the theme JSON that refers to it. Both start from
 * the same parsed brand colour, so a logo and its palette agree. Drawn PNGs stay in a table for
 * the life of the process, and the theme hashes those same bytes into its version.
 */
#include "NetworkLook.h"

#include "Crypto.h"
#include "State.h"
#include "theme/BrandPalette.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace devserver {

namespace {

// A colour text that does not parse gives corvat's colour, so there is still something to draw and
// compute with.
QColor brandOf(const Network &network)
{
    return parseHexColor(network.brandColor).value_or(BrandPalette::corvat().color());
}

QByteArray drawLogo(const QColor &brand, uint shape)
{
    const int size = 256;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand);
        painter.drawRoundedRect(QRectF(0, 0, size, size), 56, 56);
        painter.setBrush(readableOn(brand));
        // The path keeps Qt's default odd-even fill: radius 76 fills, 48 inside it cuts a hole,
        // and 20 fills again.
        QPainterPath mark;
        switch (shape % 3) {
        case 0: // a ring with a dot
            mark.addEllipse(QPointF(128, 128), 76, 76);
            mark.addEllipse(QPointF(128, 128), 48, 48);
            mark.addEllipse(QPointF(128, 128), 20, 20);
            break;
        case 1: // a diamond
            mark.moveTo(128, 44);
            mark.lineTo(212, 128);
            mark.lineTo(128, 212);
            mark.lineTo(44, 128);
            mark.closeSubpath();
            break;
        default: // a cup on a saucer
            mark.addRoundedRect(QRectF(70, 64, 116, 104), 20, 20);
            mark.addRoundedRect(QRectF(52, 180, 152, 20), 10, 10);
            break;
        }
        painter.drawPath(mark);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

QByteArray networkLogo(const Network &network)
{
    static QHash<QString, QByteArray> drawn;
    // The colour is part of the key, so a recoloured network gets a fresh drawing.
    const QString key = network.id + QLatin1Char('|') + network.brandColor;
    auto found = drawn.find(key);
    // Two hex digits of the id's digest, 0 to 255, pick the shape: "0a" is 10, and 10 % 3 = 1
    // gives the diamond. The colour plays no part, so a recoloured network keeps its shape.
    if (found == drawn.end())
        found =
            drawn.insert(key, drawLogo(brandOf(network), sha256Hex(network.id.toUtf8()).left(2).toUInt(nullptr, 16)));
    return *found;
}

QJsonObject networkThemeJson(const Network &network, const QString &cloudRoot)
{
    const QString logoUrl = cloudRoot + QStringLiteral("/logos/") + network.id + QStringLiteral(".png");
    const BrandPalette palette = BrandPalette::compute(brandOf(network));
    const QString version = sha256Hex((network.id + QLatin1Char('|') + network.brandColor + QLatin1Char('|') + logoUrl
                                       + QLatin1Char('|') + sha256Hex(networkLogo(network)))
                                          .toUtf8())
                                .left(16);
    return {{"companyId", network.id},
            {"brandColor", network.brandColor},
            {"palette", palette.toJson().toObject()},
            {"logoUrl", logoUrl},
            {"version", version}};
}

} // namespace devserver
