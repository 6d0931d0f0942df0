#include "widgets/CorvatQrCode.h"
#include "widgets/CorvatQrCode_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <qrcodegen.hpp>

#include <cmath>

namespace {

std::optional<QrModules> encodeAnew(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    try {
        // A text holding U+0000 cannot go through the C-string segmenter; it goes as bytes.
        const std::vector<QrSegment> segments = utf8.contains('\0')
            ? std::vector<QrSegment>{QrSegment::makeBytes(std::vector<std::uint8_t>(utf8.begin(), utf8.end()))}
            : QrSegment::makeSegments(utf8.constData());
        const QrCode code = QrCode::encodeSegments(segments, QrCode::Ecc::LOW, QrCode::MIN_VERSION, QrCode::MAX_VERSION,
                                                   -1, /*boostEcl=*/false);
        QrModules modules;
        modules.side = code.getSize();
        modules.dark.resize(size_t(modules.side) * size_t(modules.side));
        for (int y = 0; y < modules.side; ++y) {
            for (int x = 0; x < modules.side; ++x)
                modules.dark[size_t(y) * size_t(modules.side) + size_t(x)] = code.getModule(x, y);
        }
        return modules;
    } catch (const qrcodegen::data_too_long &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QrModules> encodeQr(const QString &text)
{
    // Each new code is encoded when its answer is checked and again when it is drawn: the
    // last text's modules are kept, so that the costly part, choosing the mask, runs once.
    thread_local QString lastText;
    thread_local std::optional<QrModules> last;
    if (text != lastText) {
        last = encodeAnew(text);
        lastText = text;
    }
    return last;
}

QrPlacement placeQr(int modules, QSize box, int margin)
{
    QrPlacement p;
    if (modules <= 0)
        return p;
    const int inner = std::min(box.width(), box.height()) - 2 * margin;
    p.modulePixels = std::max(1, inner / modules);
    const int symbol = p.modulePixels * modules;
    p.left = (box.width() - symbol) / 2;
    p.top = (box.height() - symbol) / 2;
    return p;
}

QImage renderQr(const std::optional<QrModules> &modules, QSize size, int margin, int radius, const QColor &color,
                const QColor &background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    if (radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        painter.fillPath(box, background);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.fillRect(image.rect(), background);
    }
    if (!modules)
        return image;
    const QrPlacement p = placeQr(modules->side, size, margin);
    const int m = p.modulePixels;
    // Runs of dark modules along each row, each one whole-pixel rectangle.
    for (int y = 0; y < modules->side; ++y) {
        int x = 0;
        while (x < modules->side) {
            if (!modules->at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < modules->side && modules->at(x, y))
                ++x;
            painter.fillRect(QRect(p.left + start * m, p.top + y * m, (x - start) * m, m), color);
        }
    }
    return image;
}

CorvatQrCode::CorvatQrCode(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void CorvatQrCode::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_modules = encodeQr(text);
    emit textChanged();
    redraw();
}

void CorvatQrCode::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    redraw();
}

void CorvatQrCode::setBackground(const QColor &background)
{
    if (background == m_background)
        return;
    m_background = background;
    emit colorChanged();
    redraw();
}

void CorvatQrCode::setMargin(qreal margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    emit marginChanged();
    redraw();
}

void CorvatQrCode::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    redraw();
}

void CorvatQrCode::redraw()
{
    m_stale = true;
    update();
}

void CorvatQrCode::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redraw();
    else if (newGeometry.topLeft() != oldGeometry.topLeft())
        update(); // only the alignment to device pixels is looked at again
}

void CorvatQrCode::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        redraw();
}

QSGNode *CorvatQrCode::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    QQuickWindow *win = window();
    if (!win || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    const qreal dpr = win->effectiveDevicePixelRatio();
    const QSize pixels(qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr)));
    if (!node) {
        node = win->createImageNode();
        node->setOwnsTexture(true);
        // One texel is one device pixel; nearest sampling keeps the edges hard even
        // when the item sits between device pixels.
        node->setFiltering(QSGTexture::Nearest);
        m_stale = true;
    }
    if (m_stale) {
        m_stale = false;
        QImage image =
            renderQr(m_modules, pixels, qRound(m_margin * dpr), qRound(m_radius * dpr), m_color, m_background);
        image.setDevicePixelRatio(dpr);
        node->setTexture(win->createTextureFromImage(image));
        ++m_paints;
    }
    // Put the texels on device pixels: shift by what the scene position leaves over.
    const QPointF scene = mapToScene(QPointF(0, 0)) * dpr;
    const QPointF shift((std::round(scene.x()) - scene.x()) / dpr, (std::round(scene.y()) - scene.y()) / dpr);
    node->setRect(QRectF(shift, QSizeF(pixels) / dpr));
    return node;
}
