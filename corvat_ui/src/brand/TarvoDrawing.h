#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

// The applications of the product family; this program is TarvoApp::Checkin
// (TarvoApp.Checkin in QML).
namespace TarvoAppKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(TarvoApp)

enum class Value { Checkin };
Q_ENUM_NS(Value)
} // namespace TarvoAppKind

using TarvoApp = TarvoAppKind::Value;

// Where the application name goes: right of the wordmark or under it. In QML:
// TarvoLayout.Horizontal, TarvoLayout.Vertical.
namespace TarvoLayoutKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(TarvoLayout)

enum class Value { Horizontal, Vertical };
Q_ENUM_NS(Value)
} // namespace TarvoLayoutKind

using TarvoLayout = TarvoLayoutKind::Value;

// One element of a drawing: exactly one of path, rect or centre (tested in that order),
// filled with the red, green and blue of colour at opacity.
struct TarvoShape {
    std::optional<QString> path;
    std::optional<QRectF> rect;
    std::optional<QPointF> centre;
    double radius = 0;
    quint32 colour = 0xFF000000;
    double opacity = 1.0;
};

// A drawing in its own design units: the rectangle it occupies, the shapes painted in
// order, and the status dot drawn last.
struct TarvoDrawing {
    QRectF bounds;
    QList<TarvoShape> shapes;
    QPointF dotCentre;
    double dotRadius = 0;
};

// The Tarvo wordmark: ink #15171C on light, white on dark, with the dot of the T and
// the status dot at the top right.
const TarvoDrawing &tarvoWordmark(bool dark);

// Ready-drawn wordmarks that carry an application's name; none for Checkin, which sets
// its name as text beside the wordmark.
const TarvoDrawing *tarvoReadyDrawn(TarvoApp app, TarvoLayout layout, bool dark);

// Paints the drawing scaled into a box of the given size, the status dot last in
// dotColour at dotOpacity. Leaves the painter as it found it.
void paintTarvoDrawing(QPainter &painter, const QSizeF &box, const TarvoDrawing &drawing, const QColor &dotColour,
                       double dotOpacity);
