#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A network's logo from the bytes it was downloaded as, drawn whole (fitted, never
// cropped) and centred in the item. Bytes that are not an image leave `decoded` false
// and draw nothing; while new bytes are read the picture shown stays.
class CorvatLogoImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(bool decoded READ decoded NOTIFY decodedChanged)
    // Width over height of the picture; 1 without one.
    Q_PROPERTY(double aspect READ aspect NOTIFY decodedChanged)

public:
    explicit CorvatLogoImage(QQuickItem *parent = nullptr);

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    bool decoded() const { return !m_image.isNull(); }
    double aspect() const;

    void paint(QPainter *painter) override;

signals:
    void bytesChanged();
    void decodedChanged();

private:
    QByteArray m_bytes;
    QImage m_image;
};
