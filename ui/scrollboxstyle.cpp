#include "ui/scrollboxstyle.h"

namespace linotvor {

int ClassicScrollBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    constexpr int kClassicBoxPixels = 8;   // a classic bar's thumb at its smallest
    if (metric == PM_ScrollBarSliderMin)
        return kClassicBoxPixels;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace linotvor
