#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

// The contrast of two colours as readability rules define it: relative luminance in
// linear light, (lighter + 0.05) / (darker + 0.05), from 1 to 21.
inline double relativeLuminance(QRgb c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(qRed(c) / 255.0) + 0.7152 * linear(qGreen(c) / 255.0) + 0.0722 * linear(qBlue(c) / 255.0);
}

inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `ink`, with its alpha, laid over the opaque `ground`.
inline QRgb over(const QColor& ink, QRgb ground)
{
    const double a = ink.alphaF();
    const auto channel = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return qRgb(channel(ink.red(), qRed(ground)), channel(ink.green(), qGreen(ground)),
                channel(ink.blue(), qBlue(ground)));
}
