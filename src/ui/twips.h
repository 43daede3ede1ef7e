#pragma once

#include <QRect>
#include <QtMath>

// The window was laid out in twips; the screen shows 15 twips per pixel.
inline constexpr int TwipsPerPixel = 15;

inline int TwipsToPixels(int twips)
{
    return qRound(double(twips) / TwipsPerPixel);
}

// A place given in twips as left, top, width and height.
inline QRect TwipRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}
