#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A panel as the window is laid out with: optional outer and inner bevels, a
// border band between them, a centred caption and a flat colour. It reports
// every change of its size through Resized.
class TPanel : public QWidget {
    Q_OBJECT
public:
    enum TBevel { bvNone, bvLowered, bvRaised, bvSpace };
    enum TBorderStyle { bsNone, bsSingle };

    explicit TPanel(QWidget* Parent = nullptr);

    TBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevel Value);
    TBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevel Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);

    // Kept for the panel's settings; Qt already repaints only what changed
    // and paints through its own backing store.
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }
    bool TabStop() const { return focusPolicy() & Qt::TabFocus; }
    void SetTabStop(bool Value);

    // Size limits; 0 means no limit.
    void SetConstraints(int MinWidth, int MinHeight, int MaxWidth, int MaxHeight);

    // Width taken by bevels and border on each side.
    int FrameWidth() const;

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TBevel FBevelInner = bvNone;
    TBevel FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    QString FCaption;
    QColor FColor;
    bool FFullRepaint = true;
    bool FDoubleBuffered = false;
    bool FShowHint = false;
    bool FParentShowHint = true;
};
