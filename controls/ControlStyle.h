#pragma once

#include <QFont>
#include <QProxyStyle>

// Small adaptations of the platform style: the slider thumb length is the
// one each track bar asks for ("thumbLength" property).
class TControlStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
};

// The font of all labels and the button: "MS Sans Serif" at 11 pixels where
// it exists, else the narrowest of the usual sans fonts at the same size, so
// every caption fits its control.
QFont ControlFont();

// The style every track bar is drawn with: the application's style with the
// thumb length adapted. One instance per application.
QStyle* TrackBarStyle();
