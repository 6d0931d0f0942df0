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

// The symbol one pixel a module: `color` for a dark module, `background` for a light
// one. Drawn scaled by a whole number with nearest sampling, it stays this crisp.
QImage symbolImage(const QrModules &modules, const QColor &color, const QColor &background);

// A QR code drawn crisp: the box is the item, the background fills it (corners rounded
// by `radius`), `margin` logical pixels of background on every side are the quiet zone,
// and the symbol has none of its own inside them. The symbol is a picture one pixel a
// module, drawn at a whole number of device pixels a module on whole device pixels (a
// few kilobytes however big the box); it is made again only when the text or the
// colours change. The background is one pixel stretched into three bands and four
// corners cut from a small picture of a square with rounded corners; it is made again
// when the radius, its colour or the device pixel ratio change. Opaque colours make
// opaque pictures, which are copied rather than blended.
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

    void redrawSymbol();
    void redrawBackground();

    QString m_text;
    std::optional<QrModules> m_modules;
    QColor m_color = QColor(0x11, 0x11, 0x11);
    QColor m_background = Qt::white;
    qreal m_margin = 0;
    qreal m_radius = 0;
    bool m_symbolStale = true;
    bool m_backgroundStale = true;
    int m_backgroundRadius = -1; // the radius in device pixels the background was made for
    int m_paints = 0;
};
