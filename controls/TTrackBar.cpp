#include "controls/TTrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSlider>

#include "controls/ControlStyle.h"

TTrackBar::TTrackBar(QWidget* Parent) : QSlider(Qt::Vertical, Parent)
{
    // Minimum at the top; the wheel and Qt's own key handling follow suit.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setFocusPolicy(Qt::ClickFocus); // never reached by Tab
    setTracking(true);
    setProperty("thumbLength", FThumbLength);
    setStyle(TrackBarStyle());
    // A track bar shows its thumb on a plain track; styles that fill the
    // track up to the thumb would fill it from the top, the largest value.
    QPalette plain = palette();
    plain.setColor(QPalette::Highlight, plain.color(QPalette::Midlight));
    setPalette(plain);

    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        FChangedDuringAction = true;
        emit Change();
    });
    // The end of a drag is a notification of its own.
    connect(this, &QAbstractSlider::sliderReleased, this, &TTrackBar::Change);
}

void TTrackBar::SetThumbLength(int Value)
{
    FThumbLength = Value;
    setProperty("thumbLength", Value);
    updateGeometry();
    update();
}

void TTrackBar::UserAction(SliderAction Action)
{
    FChangedDuringAction = false;
    triggerAction(Action);
    if (!FChangedDuringAction)
        emit Change();
    emit UserMoved();
}

void TTrackBar::UserMove(int Value)
{
    FChangedDuringAction = false;
    // With tracking on, this is Qt's own SliderMove action, as for a drag.
    setSliderPosition(Value);
    if (!FChangedDuringAction)
        emit Change();
    emit UserMoved();
}

void TTrackBar::keyPressEvent(QKeyEvent* Event)
{
    SliderAction action = SliderNoAction;
    switch (Event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        action = SliderToMaximum;
        break;
    default:
        QSlider::keyPressEvent(Event);
        return;
    }
    UserAction(action);
    Event->accept();
}

void TTrackBar::mousePressEvent(QMouseEvent* Event)
{
    // A click on the track pages towards the click; Qt does that too, but
    // raises nothing when the thumb is already at the end.
    FChangedDuringAction = false;
    QSlider::mousePressEvent(Event);
    if (Event->isAccepted() && !isSliderDown() && !FChangedDuringAction)
        emit Change();
}

void TTrackBar::paintEvent(QPaintEvent* Event)
{
    QSlider::paintEvent(Event);
    if (!hasFocus())
        return;
    // The keyboard focus as a ring round the thumb, in the focus colour of
    // the window the bar sits in (the bar's own palette has the plain track
    // colour as its highlight). Styles show it only after Tab, which never
    // reaches a track bar.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QWidget* around = parentWidget() ? parentWidget() : this;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FocusColour(around->palette()), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(handle).adjusted(1, 1, -1, -1), 2, 2);
}
