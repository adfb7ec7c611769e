#pragma once
// Layout units: 15 twips make one device-independent pixel (96 dots per inch).
#include <QRect>

namespace linotvor {

constexpr int kTwipsPerPixel = 15;

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

} // namespace linotvor
