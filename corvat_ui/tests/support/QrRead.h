#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads the QR code in a picture with zbar's zbarimg (Debian package zbar-tools), the
// way a phone's reader would see the screen: the symbol's text exactly (UTF-8), or none
// when no code is found in the picture. Throws std::runtime_error when zbarimg cannot be
// run at all.
std::optional<QString> readQr(const QImage &image);
