#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

#include "workflow/MaterialWindow.h"

class QAction;
class QMenu;

// "Compare": a second material (B) beside the current one (A). Keep as B
// keeps the current material as B (the sliders go on editing A); Split view
// shows A in the view's left half and B in its right; Swap A and B puts B
// on the sliders; End compare forgets B. Each is one step of the scene's
// history. Save, copy and export always take A. While comparing the
// sliders' accessible descriptions say they edit A.
class CompareActions : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;

    CompareActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction);

    QMenu* compareMenu = nullptr;
    QAction* keepAction = nullptr;
    QAction* splitAction = nullptr;
    QAction* swapAction = nullptr;
    QAction* endAction = nullptr;

    void keepAsB();
    void setSplit(bool On);
    void swap();
    void end();

    void follow();

private:
    MaterialWindow FWindow;
    Runner FRun;
    bool FDescribed = false;
};

// What a screen reader is told of the sliders and the values dialog while
// comparing.
inline constexpr const char* EditsMaterialAText = "Edits material A";
