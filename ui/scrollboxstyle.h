#pragma once
#include <QProxyStyle>

namespace linotvor {

// The scroll box of a classic scroll bar: small, so that its place reads as the place in the
// file. The usual styles give a box of at least 26 pixels, half the short track beside the
// five-line preview whatever the file's length; this one shrinks with the page's share of the
// file down to the box of a classic bar.
class ClassicScrollBoxStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace linotvor
