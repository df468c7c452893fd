#pragma once

#include <QSlider>

// A vertical track bar with position 0 at the top (a plain QSlider puts its
// minimum at the bottom), because the form places and reads its sliders that
// way round. Its rules, which the form's handlers count on:
// - a position set from code is clamped; Change is raised at once, before
//   SetPosition returns, and only when the clamped value differs;
// - every user action (key, click on the track, drag, end of a drag) raises
//   Change, also when it leaves the position where it was;
// - Up/Left and Page Up move towards 0 by the line and page step, Down/Right
//   and Page Down towards the maximum, Home and End to the ends.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* Parent = nullptr);

    int Max() const { return maximum(); }
    void SetMax(int Value) { setRange(0, Value); }
    int Position() const { return value(); }
    void SetPosition(int Value) { setValue(Value); }
    int LineSize() const { return singleStep(); }
    void SetLineSize(int Value) { setSingleStep(Value); }
    int PageSize() const { return pageStep(); }
    void SetPageSize(int Value) { setPageStep(Value); }
    int ThumbLength() const { return FThumbLength; }
    void SetThumbLength(int Value);

    // The value the bar shows, as a reader should hear it: the top is Max.
    int ShownValue() const { return Max() - Position(); }
    // Moves to Value as a user's move does (a screen reader sets values this
    // way): Change is raised, also when the position stays, then UserMoved.
    void UserMove(int Value);

signals:
    // After every move by the user's input or a reader, once Change ran.
    void UserMoved();

    void Change();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // Runs a user action and raises Change even if the position stayed.
    void UserAction(SliderAction Action);

    int FThumbLength = 20;
    bool FChangedDuringAction = false;
};
