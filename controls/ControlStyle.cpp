#include "controls/ControlStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPointer>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

int TControlStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const
{
    // Some styles ask without naming the widget; the option still knows it.
    const QObject* slider = Widget ? Widget : (Option ? Option->styleObject : nullptr);
    if (Metric == PM_SliderLength && slider) {
        const QVariant length = slider->property("thumbLength");
        if (length.isValid())
            return length.toInt();
    }
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
}

QFont ControlFont(const QList<TCaptionBox>& Captions)
{
    static const char* const families[] = {"MS Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"};
    const QStringList available = QFontDatabase::families();
    QFont font;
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
    return font;
}

QStyle* TrackBarStyle()
{
    static QPointer<TControlStyle> style;
    if (!style) {
        style = new TControlStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
