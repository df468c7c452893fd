#include "ControlStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QVariant>
#include <QWidget>

int TControlStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const
{
    if (Metric == PM_SliderLength && Widget) {
        const QVariant length = Widget->property("thumbLength");
        if (length.isValid())
            return length.toInt();
    }
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
}

QFont ControlFont()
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
