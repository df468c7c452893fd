#include "controls/ControlStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPointer>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

int TControlStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const
{
    // Some styles ask without naming the widget; the option still knows it.
    const QObject* slider = Widget ? Widget : (Option ? Option->styleObject : nullptr);
    if (Metric == PM_SliderLength && slider) {
        // A slider without the property yields an invalid QVariant and keeps the base style's
        // length.
        const QVariant length = slider->property("thumbLength");
        if (length.isValid())
            return length.toInt();
    }
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
}

namespace {

// The slider as the style is given it: a vertical one whose thumb the style
// would put partly outside it (a narrow master, where styles move the thumb
// off the ticks or make it wider than the slider) is moved sideways as a
// whole, groove and ticks too, until the thumb lies inside (or, wider than
// the slider, is centred on it). A slider already moved (its rectangle off
// the widget's: a style that asks this proxy again while drawing) is left
// as it is.
std::optional<QStyleOptionSlider> Moved(const QProxyStyle& Style, const QStyleOptionComplex* Option,
                                        const QWidget* Widget)
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(Option);
    if (!slider || slider->orientation != Qt::Vertical || (Widget && slider->rect != Widget->rect()))
        return std::nullopt;
    const QRect handle = Style.baseStyle()->subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle, Widget);
    const QRect& rect = slider->rect;
    int shift = 0;
    if (handle.width() > rect.width())
        shift = rect.center().x() - handle.center().x();
    else if (handle.left() < rect.left())
        shift = rect.left() - handle.left();
    else if (handle.right() > rect.right())
        shift = rect.right() - handle.right();
    if (shift == 0)
        return std::nullopt;
    QStyleOptionSlider moved = *slider;
    moved.rect.translate(shift, 0);
    return moved;
}

} // namespace

void TControlStyle::drawComplexControl(ComplexControl Control, const QStyleOptionComplex* Option, QPainter* Painter,
                                       const QWidget* Widget) const
{
    if (Control == CC_Slider)
        if (const std::optional<QStyleOptionSlider> moved = Moved(*this, Option, Widget))
            return QProxyStyle::drawComplexControl(Control, &*moved, Painter, Widget);
    QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
}

QRect TControlStyle::subControlRect(ComplexControl Control, const QStyleOptionComplex* Option, SubControl Part,
                                    const QWidget* Widget) const
{
    if (Control == CC_Slider)
        if (const std::optional<QStyleOptionSlider> moved = Moved(*this, Option, Widget))
            return QProxyStyle::subControlRect(Control, &*moved, Part, Widget);
    return QProxyStyle::subControlRect(Control, Option, Part, Widget);
}

QStyle::SubControl TControlStyle::hitTestComplexControl(ComplexControl Control, const QStyleOptionComplex* Option,
                                                        const QPoint& Point, const QWidget* Widget) const
{
    if (Control == CC_Slider)
        if (const std::optional<QStyleOptionSlider> moved = Moved(*this, Option, Widget))
            return QProxyStyle::hitTestComplexControl(Control, &*moved, Point, Widget);
    return QProxyStyle::hitTestComplexControl(Control, Option, Point, Widget);
}

namespace {

double Luminance(const QColor& Colour)
{
    auto channel = [](double Value) {
        return Value <= 0.04045 ? Value / 12.92 : std::pow((Value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = Colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& A, const QColor& B)
{
    const double a = Luminance(A), b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor FocusColour(const QPalette& Palette)
{
    const QColor face = Palette.color(QPalette::Button), behind = Palette.color(QPalette::Window);
    auto least = [&](const QColor& Colour) {
        return std::min(ContrastRatio(Colour, face), ContrastRatio(Colour, behind));
    };
    const QColor highlight = Palette.color(QPalette::Highlight);
    if (least(highlight) >= 3.0)
        return highlight;
    const QColor black(Qt::black), white(Qt::white);
    return least(black) >= least(white) ? black : white;
}

QFont ControlFont(const QList<TCaptionBox>& Captions)
{
    static const char* const families[] = {"MS Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"};
    const QStringList available = QFontDatabase::families();
    QFont font;
    // The first installed family wins; if none is, the default font stays, with the sans serif
    // hint below.
    for (const char* family : families) {
        if (available.contains(QLatin1String(family), Qt::CaseInsensitive)) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    auto fits = [&Captions](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        for (const TCaptionBox& caption : Captions)
            if (metrics.horizontalAdvance(caption.Text) > caption.Width)
                return false;
        return true;
    };
    // Replacement fonts run wider than the one the layout was drawn with.
    for (int stretch = 100; stretch >= 80 && !fits(font); stretch -= 2)
        font.setStretch(stretch);
    // Stretch drops in steps of 2 and ends at 80 even if a caption is still too wide.
    return font;
}

QStyle* TrackBarStyle()
{
    // The style dies with the application object; QPointer then becomes null, and a later call
    // builds a new one.
    static QPointer<TControlStyle> style;
    if (!style) {
        // Building from the name creates a separate base style. Passing the application's style
        // object would make the proxy take ownership of it.
        style = new TControlStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
