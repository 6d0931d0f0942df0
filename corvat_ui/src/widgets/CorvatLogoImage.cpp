#include "widgets/CorvatLogoImage.h"

#include <QPainter>

CorvatLogoImage::CorvatLogoImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CorvatLogoImage::setBytes(const QByteArray &bytes)
{
    if (bytes == m_bytes)
        return;
    m_bytes = bytes;
    emit bytesChanged();
    // Decoded at once: the old picture is replaced only by the new one (or by nothing
    // when the bytes are not a picture).
    const bool was = decoded();
    m_image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    if (was != decoded() || decoded())
        emit decodedChanged();
    update();
}

double CorvatLogoImage::aspect() const
{
    if (m_image.isNull() || m_image.height() == 0)
        return 1.0;
    return double(m_image.width()) / m_image.height();
}

void CorvatLogoImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
