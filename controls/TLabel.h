#pragma once

#include <QLabel>

// Static text. A label that fits its text (AutoSize) keeps its left and top
// edges when the text changes; a fixed-size one keeps its box and aligns the
// text inside it.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* Parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

private:
    bool FAutoSize = true;
};
