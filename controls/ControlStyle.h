#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

// Small adaptations of the platform style: the slider thumb length is the
// one each track bar asks for ("thumbLength" property), and a vertical
// slider whose thumb the style would draw partly outside it (the narrow
// master sliders: styles move the thumb off the ticks, or draw it wider than
// the slider) is drawn moved sideways, groove and ticks with it, until the
// thumb is whole (a thumb wider than the slider is centred on it).
class TControlStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
    // The style is given the moved slider for drawing, for the places of
    // its parts and for hit tests alike, so all three agree, also in styles
    // that do not ask this proxy for the places they draw at (Adwaita).
    void drawComplexControl(ComplexControl Control, const QStyleOptionComplex* Option, QPainter* Painter,
                            const QWidget* Widget = nullptr) const override;
    QRect subControlRect(ComplexControl Control, const QStyleOptionComplex* Option, SubControl Part,
                         const QWidget* Widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl Control, const QStyleOptionComplex* Option, const QPoint& Point,
                                     const QWidget* Widget = nullptr) const override;
};

// The contrast of two colours as WCAG 2 counts it, 1 to 21.
double ContrastRatio(const QColor& A, const QColor& B);

// The colour a focus mark is drawn in: the palette's highlight where it
// stands out at least 3:1 from the button face and the window behind,
// else black or white, whichever stands out more (a dark palette's
// highlight is often too close to its buttons).
QColor FocusColour(const QPalette& Palette);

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
