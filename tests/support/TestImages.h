#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// PNG bytes of a square filled with one colour: artwork that decodes.
inline QByteArray pngBytes(QColor colour, int size = 4)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
