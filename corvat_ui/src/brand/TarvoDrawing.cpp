#include "brand/TarvoDrawing.h"

#include "brand/TarvoPath.h"

#include <QPainter>

namespace {

// The outline of the lettering "Tarvo" (T with its bar ending in a dot, then a, r, v, o),
// in design units: cap line 34.1, x-height 290, baseline 790, round overshoot to 800.
// Made by wordmark.py beside this file.
const char *const kWordmarkOutline =
#include "TarvoWordmark.inc"
    ;

TarvoDrawing wordmark(quint32 ink)
{
    TarvoDrawing d;
    d.bounds = QRectF(QPointF(77.8, 34.1), QPointF(2618.0, 800.0));
    TarvoShape outline;
    outline.path = QString::fromLatin1(kWordmarkOutline);
    outline.colour = ink;
    TarvoShape letterDot;
    letterDot.centre = QPointF(760.4, 116.1);
    letterDot.radius = 82;
    letterDot.colour = ink;
    d.shapes = {outline, letterDot};
    d.dotCentre = QPointF(2527.6, 116.1);
    d.dotRadius = 82;
    return d;
}

} // namespace

const TarvoDrawing &tarvoWordmark(bool dark)
{
    static const TarvoDrawing light = wordmark(0xFF15171C);
    static const TarvoDrawing darkDrawing = wordmark(0xFFFFFFFF);
    return dark ? darkDrawing : light;
}

const TarvoDrawing *tarvoReadyDrawn(TarvoApp, TarvoLayout, bool)
{
    // Other applications of the family have their names drawn into the wordmark; this
    // one has no entry.
    return nullptr;
}

void paintTarvoDrawing(QPainter &painter, const QSizeF &box, const TarvoDrawing &drawing, const QColor &dotColour,
                       double dotOpacity)
{
    const QRectF &b = drawing.bounds;
    if (b.isEmpty() || box.isEmpty())
        return;
    // 1. Drawing units onto the box.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.scale(box.width() / b.width(), box.height() / b.height());
    painter.translate(-b.left(), -b.top());

    // 2. The shapes in order, in their colour's red, green and blue at their opacity.
    for (const TarvoShape &shape : drawing.shapes) {
        QColor colour = QColor::fromRgb(shape.colour);
        colour.setAlphaF(float(shape.opacity));
        painter.setBrush(colour);
        if (shape.path)
            painter.drawPath(tarvoPath(*shape.path));
        else if (shape.rect)
            painter.drawRect(*shape.rect);
        else if (shape.centre)
            painter.drawEllipse(*shape.centre, shape.radius, shape.radius);
    }

    // 3. The status dot last.
    QColor dot = dotColour;
    dot.setAlphaF(float(dotOpacity));
    painter.setBrush(dot);
    painter.drawEllipse(drawing.dotCentre, drawing.dotRadius, drawing.dotRadius);

    // 4.
    painter.restore();
}
