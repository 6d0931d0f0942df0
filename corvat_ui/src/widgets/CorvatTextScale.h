#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The user's text scale: how much larger than designed the user wants text, one value
// for the whole process that every layout rule reads (button rows, segmented choices,
// dialog titles, text-field labels, the update and about screens). 1.0 by default; the
// platform's text-size setting where it has one (platformTextScale); tests set it.
// QML reads it through the singleton `CorvatTextScale`:
//   CorvatTextScale.value
//   font: CorvatTextScale.scaled.font(14, 600)        // Inter 14 semibold × the scale
//   font.pixelSize: CorvatTextScale.scaled.size(24, 1.25)  // the scale limited to 1.25
// Bindings that go through `scaled` follow changes of the scale.
// Sizes and fonts at one text scale.
class CorvatScaledText {
    Q_GADGET
    QML_ANONYMOUS

public:
    double scale = 1.0;

    // points × the scale, the scale first limited to `limit` when one is given (0: none).
    Q_INVOKABLE double size(double points, double limit = 0) const;
    // Inter at size(points, limit) and a weight, with the tracking of the drawn size.
    Q_INVOKABLE QFont font(double points, int weight = 400, double limit = 0) const;
};

class CorvatTextScale : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(CorvatScaledText scaled READ scaled NOTIFY valueChanged)

public:
    static CorvatTextScale *instance();
    static CorvatTextScale *create(QQmlEngine *, QJSEngine *);

    double value() const { return m_value; }
    // Values that are not a positive number count as 1.0.
    void setValue(double value);
    CorvatScaledText scaled() const;

    // A text designed at `size` as drawn: size × the scale, the scale first limited to
    // `limit` when one is given (0: no limit).
    static double scaled(double size, double scale, double limit = 0);

signals:
    void valueChanged();

private:
    CorvatTextScale();

    double m_value;
};
