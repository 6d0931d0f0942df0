#include "widgets/CorvatQrCode.h"
#include "widgets/CorvatQrCode_p.h"

#include <QPainter>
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
    // The smaller side decides. For 29 modules in a 240 × 240 box with margin 15, inner is 210, a
    // module gets 210 / 29 = 7 pixels, the symbol is 203 wide and starts at (240 - 203) / 2 = 18.
    const int inner = std::min(box.width(), box.height()) - 2 * margin;
    // Below one pixel per module the symbol keeps its size of one pixel each and may reach into
    // the margin.
    p.modulePixels = std::max(1, inner / modules);
    const int symbol = p.modulePixels * modules;
    p.left = (box.width() - symbol) / 2;
    p.top = (box.height() - symbol) / 2;
    return p;
}

namespace {

// Opaque pictures are drawn by copying: no blending, and nothing under them is drawn.
QImage::Format formatFor(std::initializer_list<QColor> colors)
{
    for (const QColor &color : colors) {
        if (color.alpha() != 255)
            return QImage::Format_ARGB32_Premultiplied;
    }
    return QImage::Format_RGB32;
}

// A square of 2 × `radius` + 1 device pixels in `color` with corners of `radius`: its
// quarters are the box's corners.
QImage cornersImage(int radius, const QColor &color)
{
    const int side = 2 * radius + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    return image;
}

// The children of the item's node, in the order they are drawn.
enum Part {
    MiddleBand,
    LeftBand,
    RightBand,
    CornerTopLeft,
    CornerTopRight,
    CornerBottomLeft,
    CornerBottomRight,
    SymbolPicture,
    PartCount
};

} // namespace

QImage symbolImage(const QrModules &modules, const QColor &color, const QColor &background)
{
    QImage image(modules.side, modules.side, formatFor({color, background}));
    if (image.isNull())
        return image;
    const QRgb dark = color.rgba64().premultiplied().toArgb32();
    const QRgb light = background.rgba64().premultiplied().toArgb32();
    for (int y = 0; y < modules.side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < modules.side; ++x)
            line[x] = modules.at(x, y) ? dark : light;
    }
    return image;
}

CorvatQrCode::CorvatQrCode(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
}

void CorvatQrCode::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_modules = encodeQr(text);
    emit textChanged();
    redrawSymbol();
}

void CorvatQrCode::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    redrawSymbol();
}

void CorvatQrCode::setBackground(const QColor &background)
{
    if (background == m_background)
        return;
    m_background = background;
    emit colorChanged();
    redrawSymbol();
    redrawBackground();
}

void CorvatQrCode::setMargin(qreal margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    emit marginChanged();
    update();
}

void CorvatQrCode::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    redrawBackground();
}

void CorvatQrCode::redrawSymbol()
{
    m_symbolStale = true;
    update();
}

void CorvatQrCode::redrawBackground()
{
    m_backgroundStale = true;
    update();
}

void CorvatQrCode::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The pictures stay: only where they go is worked out again.
    if (newGeometry != oldGeometry)
        update();
}

void CorvatQrCode::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        m_symbolStale = true;
        redrawBackground();
    }
}

QSGNode *CorvatQrCode::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *win = window();
    if (!win || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    QSGNode *root = old;
    if (!root) {
        root = new QSGNode;
        for (int part = 0; part < PartCount; ++part) {
            QSGImageNode *image = win->createImageNode();
            // The bands share one texture, the corners another: the first of each owns it.
            image->setOwnsTexture(part == MiddleBand || part == CornerTopLeft || part == SymbolPicture);
            // A texel on a whole number of device pixels: nearest sampling keeps the
            // edges hard.
            image->setFiltering(QSGTexture::Nearest);
            root->appendChildNode(image);
        }
        m_symbolStale = true;
        m_backgroundStale = true;
    }
    auto node = [root](Part part) { return static_cast<QSGImageNode *>(root->childAtIndex(part)); };

    const qreal dpr = win->effectiveDevicePixelRatio();
    // In device pixels from the device pixel nearest the item's corner.
    const QSize box(qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr)));
    const int r = std::clamp(qRound(m_radius * dpr), 0, std::min(box.width(), box.height()) / 2);
    const QPointF scene = mapToScene(QPointF(0, 0)) * dpr;
    const QPointF shift(std::round(scene.x()) - scene.x(), std::round(scene.y()) - scene.y());
    auto place = [&](int x, int y, int w, int h) { return QRectF((QPointF(x, y) + shift) / dpr, QSizeF(w, h) / dpr); };

    if (m_backgroundStale || r != m_backgroundRadius) {
        m_backgroundStale = false;
        m_backgroundRadius = r;
        // An owner lets its texture before go when it is given the new one: last.
        QImage fill(1, 1, formatFor({m_background}));
        fill.fill(m_background);
        QSGTexture *bands = win->createTextureFromImage(fill);
        for (const Part part : {RightBand, LeftBand, MiddleBand})
            node(part)->setTexture(bands);
        QSGTexture *corners = win->createTextureFromImage(cornersImage(r, m_background));
        for (const Part part : {CornerBottomRight, CornerBottomLeft, CornerTopRight, CornerTopLeft})
            node(part)->setTexture(corners);
    }
    const int w = box.width(), h = box.height();
    const QRectF whole(0, 0, 1, 1);
    const struct {
        Part part;
        QRect to;
        QRectF from;
    } background[] = {
        {MiddleBand, {r, 0, w - 2 * r, h}, whole},
        {LeftBand, {0, r, r, h - 2 * r}, whole},
        {RightBand, {w - r, r, r, h - 2 * r}, whole},
        {CornerTopLeft, {0, 0, r, r}, {0, 0, qreal(r), qreal(r)}},
        {CornerTopRight, {w - r, 0, r, r}, {r + 1.0, 0, qreal(r), qreal(r)}},
        {CornerBottomLeft, {0, h - r, r, r}, {0, r + 1.0, qreal(r), qreal(r)}},
        {CornerBottomRight, {w - r, h - r, r, r}, {r + 1.0, r + 1.0, qreal(r), qreal(r)}},
    };
    for (const auto &b : background) {
        node(b.part)->setSourceRect(b.from);
        node(b.part)->setRect(place(b.to.x(), b.to.y(), b.to.width(), b.to.height()));
    }

    QSGImageNode *symbol = node(SymbolPicture);
    if (m_symbolStale) {
        m_symbolStale = false;
        // A texture of one transparent texel stands in for no symbol.
        QImage picture = m_modules ? symbolImage(*m_modules, m_color, m_background) : QImage();
        if (picture.isNull()) {
            picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
        }
        symbol->setTexture(win->createTextureFromImage(picture));
        ++m_paints;
    }
    if (m_modules) {
        const QrPlacement p = placeQr(m_modules->side, box, qRound(m_margin * dpr));
        const int extent = p.modulePixels * m_modules->side;
        symbol->setRect(place(p.left, p.top, extent, extent));
    } else {
        symbol->setRect(QRectF());
    }
    return root;
}
