#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The modules of one QR symbol: side × side, true for a dark module.
struct QrModules {
    int side = 0;
    std::vector<bool> dark;

    bool at(int x, int y) const { return dark[size_t(y) * size_t(side) + size_t(x)]; }
};

// The symbol of a text (UTF-8) at error-correction level L, the level never raised,
// the smallest version that holds it. None for an empty text or one too long for
// any version.
std::optional<QrModules> encodeQr(const QString &text);

// Where the symbol goes in a box of `box` device pixels with `margin` device pixels
// of background on every side: each module a whole number of device pixels (at least
// one), the symbol centred on whole pixels in what the margin leaves.
struct QrPlacement {
    int modulePixels = 0;
    int left = 0;
    int top = 0;
};
QrPlacement placeQr(int modules, QSize box, int margin);

// A box `size` device pixels big in `background`, with corners of `radius` device
// pixels, and the symbol in `color` placed by placeQr. Modules are filled whole
// pixels: no edge between two colours is ever blended.
QImage renderQr(const std::optional<QrModules> &modules, QSize size, int margin, int radius, const QColor &color,
                const QColor &background);

// A QR code drawn crisp: the box is the item, the background fills it (corners rounded
// by `radius`), `margin` logical pixels of background on every side are the quiet zone,
// and the symbol has none of its own inside them. The picture is made at the window's
// device pixels and made again only when the text, the colours, the margin, the radius,
// the item's size or the device pixel ratio change.
//
//   CorvatQrCode { width: 240; height: 240; text: code.qr; margin: 0.064 * width }
class CorvatQrCode : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY colorChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Modules on a side of the symbol; 0 when there is no symbol (empty or too long text).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit CorvatQrCode(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor background() const { return m_background; }
    void setBackground(const QColor &background);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int modules() const { return m_modules ? m_modules->side : 0; }

signals:
    void textChanged();
    void colorChanged();
    void marginChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    friend class CorvatQrCodePrivate;

    void redraw();

    QString m_text;
    std::optional<QrModules> m_modules;
    QColor m_color = QColor(0x11, 0x11, 0x11);
    QColor m_background = Qt::white;
    qreal m_margin = 0;
    qreal m_radius = 0;
    bool m_stale = true;
    int m_paints = 0;
};
