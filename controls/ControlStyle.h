#pragma once

#include <QFont>
#include <QList>
#include <QProxyStyle>
#include <QString>

// Small adaptations of the platform style: the slider thumb length is the
// one each track bar asks for ("thumbLength" property), and a vertical
// slider narrower than the style's thumb and tick marks need (the master
// sliders) has its thumb and groove moved right until the thumb is whole,
// instead of cut at the left edge; the ticks keep to the right.
class TControlStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
    QRect subControlRect(ComplexControl Control, const QStyleOptionComplex* Option, SubControl Part,
                         const QWidget* Widget = nullptr) const override;
};

// A caption and the width of the box it must fit in.
struct TCaptionBox {
    QString Text;
    int Width;
};

// The font of all labels and the button: "MS Sans Serif" at 11 pixels where
// it exists, else a common sans font at the same size, narrowed just enough
// that every caption fits its box.
QFont ControlFont(const QList<TCaptionBox>& Captions);

// The style every track bar is drawn with: the application's style with the
// thumb length adapted. One instance per application.
QStyle* TrackBarStyle();
