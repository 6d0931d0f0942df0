#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The application's icons, drawn from our own outlines on a 24-unit square with
// 2-unit rounded strokes, scaled to the item's size:
//   "settings" (gear), "close", "chevron" (pointing right), "copy", "refresh", "eye",
//   "eyeOff" (crossed eye), "personMinus", "update", "flask" (laboratory).
//   CorvatIcon { name: "close"; size: 22; color: CorvatTheme.neutrals.text }
// An unknown name draws nothing.
class CorvatIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The side of the square; the item's implicit width and height.
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)

public:
    explicit CorvatIcon(QQuickItem *parent = nullptr);

    // Every icon's name, in the order above.
    static const QStringList &names();
    // The outline of an icon on the 24-unit square; empty for an unknown name.
    static QPainterPath path(const QString &name);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double size() const { return m_size; }
    void setSize(double size);

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    double m_size = 24;
    QPainterPath m_path;
};
