// How a track bar and the button look: the keyboard focus shows, and a
// master-width bar draws its thumb whole. Run at scale 1 and again at scale 2.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include "controls/ControlStyle.h"
#include "controls/TButton.h"
#include "controls/TTrackBar.h"
#include "tests/support/QtPrinters.h"

namespace {

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Light, QColor(90, 90, 96));
    dark.setColor(QPalette::Midlight, QColor(75, 75, 80));
    dark.setColor(QPalette::Mid, QColor(50, 50, 54));
    dark.setColor(QPalette::Dark, QColor(25, 25, 28));
    dark.setColor(QPalette::Shadow, QColor(0, 0, 0));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

// A window with a track bar laid out as the form lays them out, and a button
// to take the focus away from it.
struct TLookWindow {
    TLookWindow(int Width, int ThumbLength, const QPalette* Palette)
    {
        if (Palette)
            window.setPalette(*Palette);
        window.setAutoFillBackground(true);
        window.resize(120, 300);
        bar = new TTrackBar(&window);
        bar->setGeometry(20, 10, Width, 255);
        bar->SetMax(255);
        bar->SetPosition(100);
        bar->SetThumbLength(ThumbLength);
        bar->setTickPosition(QSlider::TicksRight);
        bar->setTickInterval(1);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(60, 10, 50, 25);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // What the user sees of the bar: the window's background included.
    QImage Picture()
    {
        QApplication::processEvents();
        return window.grab(bar->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect Handle() const
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.maximum = bar->Max();
        option.sliderPosition = option.sliderValue = bar->Position();
        option.upsideDown = !bar->invertedAppearance();
        option.tickPosition = bar->tickPosition();
        option.tickInterval = bar->tickInterval();
        return bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    }

    QWidget window;
    TTrackBar* bar;
    QPushButton* other;
};

int ClearlyDifferent(const QImage& A, const QImage& B)
{
    int count = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QColor a = A.pixelColor(x, y), b = B.pixelColor(x, y);
            count += qMax(qMax(qAbs(a.red() - b.red()), qAbs(a.green() - b.green())), qAbs(a.blue() - b.blue())) >= 64;
        }
    return count;
}

TEST(TrackBarLook, TheKeyboardFocusShowsInLightAndDarkPalettesWithoutMovingAnything)
{
    const QPalette dark = DarkPalette();
    for (const QPalette* palette : {static_cast<const QPalette*>(nullptr), &dark}) {
        SCOPED_TRACE(palette ? "dark palette" : "default palette");
        TLookWindow look(22, 20, palette);
        look.other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.other->hasFocus(); }));
        const QImage unfocused = look.Picture();
        const QRect geometry = look.bar->geometry();
        const QRect handle = look.Handle();

        look.bar->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.bar->hasFocus(); }));
        const QImage focused = look.Picture();
        EXPECT_EQ(look.bar->geometry(), geometry);
        EXPECT_EQ(look.Handle(), handle);
        ASSERT_EQ(focused.size(), unfocused.size());
        // A ring round the thumb, in device pixels: at least its outline.
        const qreal ratio = focused.devicePixelRatio();
        EXPECT_GE(ClearlyDifferent(focused, unfocused), int(2 * (handle.width() + handle.height()) * ratio));

        // And gone again with the focus.
        look.other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.other->hasFocus(); }));
        EXPECT_EQ(ClearlyDifferent(look.Picture(), unfocused), 0);
    }
}

// A dark scheme like qt6ct's "darker": a highlight close to the buttons.
QPalette DarkerPalette()
{
    QPalette darker = DarkPalette();
    darker.setColor(QPalette::Window, QColor(0x2f, 0x2f, 0x32));
    darker.setColor(QPalette::Button, QColor(0x42, 0x42, 0x45));
    darker.setColor(QPalette::ButtonText, Qt::white);
    darker.setColor(QPalette::WindowText, Qt::white);
    darker.setColor(QPalette::Light, QColor(0x97, 0x97, 0x97));
    darker.setColor(QPalette::Midlight, QColor(0x5e, 0x5c, 0x64));
    darker.setColor(QPalette::Mid, QColor(0x2e, 0x2e, 0x31));
    darker.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x20));
    darker.setColor(QPalette::Highlight, QColor(0x12, 0x60, 0x8a));
    return darker;
}

// Pixels whose colour stands out at least 3:1 from the same pixel in Before.
int StandingOut(const QImage& After, const QImage& Before)
{
    int count = 0;
    for (int y = 0; y < After.height(); ++y)
        for (int x = 0; x < After.width(); ++x)
            count += ContrastRatio(After.pixelColor(x, y), Before.pixelColor(x, y)) >= 3.0;
    return count;
}

TEST(TrackBarLook, TheButtonsFocusStandsOutAtLeastThreeToOne)
{
    const QPalette dark = DarkPalette(), darker = DarkerPalette();
    const struct {
        const char* name;
        const QPalette* palette;
    } cases[] = {{"default palette", nullptr}, {"dark palette", &dark}, {"darker palette", &darker}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLookWindow look(22, 20, c.palette);
        auto* button = new TButton(QStringLiteral("Save current material parameters to file"), &look.window);
        button->setGeometry(5, 270, 110, 25);
        button->setFocusPolicy(Qt::StrongFocus);
        button->show();
        look.other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.other->hasFocus(); }));
        QApplication::processEvents();
        const QImage unfocused = look.window.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
        QApplication::processEvents();
        const QImage focused = look.window.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(focused.size(), unfocused.size());
        // A ring all round, at least one device pixel wide, at 3:1 or more.
        const int outline = 2 * (focused.width() + focused.height()) - 32 * int(focused.devicePixelRatio());
        EXPECT_GE(StandingOut(focused, unfocused), outline);
    }
}

TEST(TrackBarLook, AMasterWidthBarDrawsItsThumbWhole)
{
    // The masters: 18 pixels wide, a 15-pixel thumb, ticks on the right.
    TLookWindow look(18, 15, nullptr);
    const QImage picture = look.Picture();
    const qreal ratio = picture.devicePixelRatio();
    const QColor background = look.window.palette().color(QPalette::Window);
    const QRect handle = look.Handle();
    const int middle = int((handle.center().y() + 0.5) * ratio);

    // The thumb's outline is there: across its middle, the first pixel off
    // the background is darker than the thumb's face after it. Cut at the
    // left edge, the row starts with the face.
    int left = 0;
    while (left < picture.width() && picture.pixelColor(left, middle) == background)
        ++left;
    ASSERT_LT(left + int(3 * ratio), picture.width());
    EXPECT_LT(picture.pixelColor(left, middle).lightness(),
              picture.pixelColor(left + int(3 * ratio), middle).lightness() - 30);
    // The whole thumb fits beside the ticks.
    EXPECT_GE(handle.left(), 0);
    EXPECT_LE(handle.right(), look.bar->width() - 1);
}

// The thumb of a bar as drawn: the pixels of Band's rows that change when
// the thumb moves away from there.
int ThumbPixels(TTrackBar* Bar, QWidget& Window, const QRect& Band)
{
    auto picture = [&] {
        QApplication::processEvents();
        return Window.grab(Bar->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const int position = Bar->Position();
    const QImage here = picture();
    Bar->SetPosition(position + 100);
    const QImage away = picture();
    Bar->SetPosition(position);
    const qreal ratio = here.devicePixelRatio();
    int count = 0;
    for (int y = int(Band.top() * ratio); y < int((Band.bottom() + 1) * ratio); ++y)
        for (int x = 0; x < here.width(); ++x)
            count += here.pixel(x, y) != away.pixel(x, y);
    return count;
}

// In the styles Debian's Qt has (Fusion, and adwaita-qt6's Adwaita-Dark and
// HighContrastInverse, which scripts/deps installs), a master-width bar
// draws the same whole thumb as a wide bar, and its focus ring goes round
// that thumb.
TEST(TrackBarLook, MastersDrawTheirThumbsWholeAndRingedInEveryStyle)
{
    const QStringList styles = QStyleFactory::keys();
    for (const char* name : {"Fusion", "Adwaita-Dark", "HighContrastInverse"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(styles.contains(QLatin1String(name))) << "style missing";
        TLookWindow look(18, 15, nullptr);
        auto* style = new TControlStyle(QString::fromLatin1(name));
        style->setParent(&look.window);
        look.bar->setStyle(style);
        auto* wide = new TTrackBar(&look.window);
        wide->setStyle(style);
        wide->setGeometry(60, 40, 50, 255);
        wide->SetMax(255);
        wide->SetPosition(100);
        wide->SetThumbLength(15);
        wide->setTickPosition(QSlider::TicksRight);
        wide->setTickInterval(1);
        wide->show();
        const QRect handle = look.Handle();
        const int narrowThumb = ThumbPixels(look.bar, look.window, handle);
        const int wideThumb = ThumbPixels(wide, look.window, handle);
        ASSERT_GT(wideThumb, 0);
        EXPECT_GE(narrowThumb, wideThumb * 9 / 10) << narrowThumb << " of " << wideThumb;

        // The ring: what the focus changes lies round the thumb, inside the bar.
        look.other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.other->hasFocus(); }));
        const QImage unfocused = look.Picture();
        look.bar->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.bar->hasFocus(); }));
        const QImage focused = look.Picture();
        const qreal ratio = focused.devicePixelRatio();
        QRect changed;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (ContrastRatio(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) >= 1.5)
                    changed |= QRect(x, y, 1, 1);
        const QRect thumb(QPoint(int(handle.left() * ratio), int(handle.top() * ratio)),
                          QSize(int(handle.width() * ratio), int(handle.height() * ratio)));
        const QRect inBar = thumb & QRect(QPoint(0, 0), focused.size());
        EXPECT_FALSE(changed.isEmpty());
        // Round the thumb: around its rows, over its width where it is in the bar.
        EXPECT_LE(changed.top(), inBar.top() + int(2 * ratio));
        EXPECT_GE(changed.bottom(), inBar.bottom() - int(2 * ratio));
        EXPECT_LE(changed.left(), inBar.left() + int(2 * ratio));
        EXPECT_GE(changed.right(), inBar.right() - int(2 * ratio));
    }
}

} // namespace
