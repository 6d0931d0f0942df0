/*
 * Builds each icon as a path on a 24-unit square and strokes it, scaled and centred, into the
 * item. setName() looks the path up once and keeps it, so paint() only draws what is stored. A
 * changed name, colour or size emits its signal and asks for a repaint; setting the same value
 * again does nothing.
 */
#include "widgets/CorvatIcon.h"

#include <QPainter>
#include <QtMath>

namespace {

QPainterPath gear()
{
    QPainterPath path;
    // Eight teeth around a ring, the hub a circle of radius 3.
    constexpr double inner = 7.2, outer = 9.8;
    for (int i = 0; i < 8; ++i) {
        const double centre = i * 45.0;
        // Each tooth rises from the inner radius to the outer and falls back, 30 degrees wide at
        // its foot. The first spans -15 to 15 and the next starts at 30, so the line to the next
        // point draws the gap between them.
        const double angles[] = {centre - 15, centre - 9, centre + 9, centre + 15};
        const double radii[] = {inner, outer, outer, inner};
        for (int k = 0; k < 4; ++k) {
            const double a = qDegreesToRadians(angles[k]);
            const QPointF p(12 + radii[k] * std::cos(a), 12 + radii[k] * std::sin(a));
            if (i == 0 && k == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
    }
    // Joins the last tooth to the first; the hub then starts as an outline of its own.
    path.closeSubpath();
    path.addEllipse(QPointF(12, 12), 3, 3);
    return path;
}

QPainterPath closeMark()
{
    QPainterPath path;
    path.moveTo(6, 6);
    path.lineTo(18, 18);
    path.moveTo(18, 6);
    path.lineTo(6, 18);
    return path;
}

QPainterPath chevron()
{
    QPainterPath path;
    path.moveTo(9, 5.5);
    path.lineTo(15.5, 12);
    path.lineTo(9, 18.5);
    return path;
}

QPainterPath copySheets()
{
    QPainterPath path;
    // The front sheet is drawn whole. Nothing is filled, so it cannot hide the one behind, which
    // is left open instead.
    path.addRoundedRect(QRectF(9, 9, 11, 11), 2, 2);
    // The sheet behind: only its top and left edges show.
    path.moveTo(5.5, 15);
    path.lineTo(5, 15);
    path.quadTo(4, 15, 4, 14);
    path.lineTo(4, 5);
    path.quadTo(4, 4, 5, 4);
    path.lineTo(14, 4);
    path.quadTo(15, 4, 15, 5);
    path.lineTo(15, 5.5);
    return path;
}

QPainterPath refresh()
{
    QPainterPath path;
    const QRectF circle(4.5, 4.5, 15, 15);
    // Three quarters of a circle from the top round the left to the right, open at the
    // upper right, with an arrowhead at the top pointing on clockwise.
    path.arcMoveTo(circle, 100);
    // Qt measures these angles counter-clockwise from the right: 100 plus 265 ends at 365, which
    // is 5 degrees above the right-hand point and leaves a gap of 95.
    path.arcTo(circle, 100, 265);
    const double start = qDegreesToRadians(100.0);
    // The sine is subtracted because y grows downwards. The tip lands at about (11.9, 4.6), and
    // both arms run back 3.6 to the left of it.
    const QPointF tip(12 + 7.5 * std::cos(start) + 1.2, 12 - 7.5 * std::sin(start));
    path.moveTo(tip.x() - 3.6, tip.y() - 3.6);
    path.lineTo(tip);
    path.lineTo(tip.x() - 3.6, tip.y() + 3.6);
    return path;
}

QPainterPath eyeOutline()
{
    QPainterPath path;
    path.moveTo(2, 12);
    path.cubicTo(4.8, 7, 8.2, 5, 12, 5);
    path.cubicTo(15.8, 5, 19.2, 7, 22, 12);
    path.cubicTo(19.2, 17, 15.8, 19, 12, 19);
    path.cubicTo(8.2, 19, 4.8, 17, 2, 12);
    path.closeSubpath();
    path.addEllipse(QPointF(12, 12), 3, 3);
    return path;
}

QPainterPath eyeCrossed()
{
    // Built on the open eye, so the two icons keep the same shape when one replaces the other. The
    // stroke passes through the centre (12, 12).
    QPainterPath path = eyeOutline();
    path.moveTo(4, 3.5);
    path.lineTo(20, 20.5);
    return path;
}

QPainterPath personMinus()
{
    QPainterPath path;
    path.addEllipse(QPointF(9.5, 8), 3.6, 3.6);
    path.moveTo(3, 20);
    path.cubicTo(3, 16.4, 5.9, 14.2, 9.5, 14.2);
    path.cubicTo(13.1, 14.2, 16, 16.4, 16, 20);
    path.moveTo(17, 11);
    path.lineTo(22, 11);
    return path;
}

QPainterPath updateArrow()
{
    QPainterPath path;
    path.moveTo(12, 3.5);
    path.lineTo(12, 14.5);
    path.moveTo(7.5, 10);
    path.lineTo(12, 14.5);
    path.lineTo(16.5, 10);
    path.moveTo(4, 15);
    path.lineTo(4, 18.5);
    path.quadTo(4, 20, 5.5, 20);
    path.lineTo(18.5, 20);
    path.quadTo(20, 20, 20, 18.5);
    path.lineTo(20, 15);
    return path;
}

QPainterPath flask()
{
    QPainterPath path;
    path.moveTo(8.5, 3.5);
    path.lineTo(15.5, 3.5);
    path.moveTo(10, 3.5);
    path.lineTo(10, 9.2);
    path.lineTo(4.6, 18.2);
    path.quadTo(3.6, 20.5, 6.2, 20.5);
    path.lineTo(17.8, 20.5);
    path.quadTo(20.4, 20.5, 19.4, 18.2);
    path.lineTo(14, 9.2);
    path.lineTo(14, 3.5);
    // The level line stays just inside the slanted walls, which are at about 6.5 and 17.5 at this
    // height.
    path.moveTo(7, 15);
    path.lineTo(17, 15);
    return path;
}

} // namespace

CorvatIcon::CorvatIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Needed here because setSize() returns early for the default size and would leave the
    // implicit size unset.
    setImplicitSize(m_size, m_size);
}

const QStringList &CorvatIcon::names()
{
    // This list and the chain in path() are kept by hand: a new icon has to be added to both.
    static const QStringList all = {
        QStringLiteral("settings"), QStringLiteral("close"), QStringLiteral("chevron"), QStringLiteral("copy"),
        QStringLiteral("refresh"),  QStringLiteral("eye"),   QStringLiteral("eyeOff"),  QStringLiteral("personMinus"),
        QStringLiteral("update"),   QStringLiteral("flask")};
    return all;
}

QPainterPath CorvatIcon::path(const QString &name)
{
    if (name == QLatin1String("settings"))
        return gear();
    if (name == QLatin1String("close"))
        return closeMark();
    if (name == QLatin1String("chevron"))
        return chevron();
    if (name == QLatin1String("copy"))
        return copySheets();
    if (name == QLatin1String("refresh"))
        return refresh();
    if (name == QLatin1String("eye"))
        return eyeOutline();
    if (name == QLatin1String("eyeOff"))
        return eyeCrossed();
    if (name == QLatin1String("personMinus"))
        return personMinus();
    if (name == QLatin1String("update"))
        return updateArrow();
    if (name == QLatin1String("flask"))
        return flask();
    return {};
}

void CorvatIcon::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // An unknown name gives an empty path, which paint() skips.
    m_path = path(name);
    emit nameChanged();
    update();
}

void CorvatIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void CorvatIcon::setSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void CorvatIcon::paint(QPainter *painter)
{
    if (m_path.isEmpty())
        return;
    const double side = std::min(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Centres the square in a longer item: at 40 by 24 the side is 24 and the drawing moves 8 to
    // the right.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24, side / 24);
    // The width is in units of the scaled square, so the stroke grows with the icon: 2 at side 24,
    // 4 at side 48.
    QPen pen(m_color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_path);
}
