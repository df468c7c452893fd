/*
 * Builds the compare submenu and carries out its actions on the scene. Each operation copies the
 * current scene, edits the copy, hands it to the scene owner under a step name and then calls
 * follow. The menu keeps no compare state of its own: follow reads it back from the scene, so
 * checks and enabling match whatever the scene holds.
 */
#include "workflow/CompareActions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <utility>

#include "controls/Dispatch.h"
#include "controls/TTrackBar.h"
#include "workflow/SceneOwner.h"

CompareActions::CompareActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction)
    : QObject(Window.widget), FWindow(Window), FRun(std::move(RunAction))
{
    compareMenu = new QMenu(QStringLiteral("Compare"), Menu);
    keepAction = compareMenu->addAction(QStringLiteral("Keep as B"));
    splitAction = compareMenu->addAction(QStringLiteral("Split view"));
    splitAction->setCheckable(true);
    swapAction = compareMenu->addAction(QStringLiteral("Swap A and B"));
    endAction = compareMenu->addAction(QStringLiteral("End compare"));
    connect(keepAction, &QAction::triggered, this, [this] { FRun([this] { keepAsB(); }); });
    connect(splitAction, &QAction::triggered, this, [this](bool on) { FRun([this, on] { setSplit(on); }); });
    connect(swapAction, &QAction::triggered, this, [this] { FRun([this] { swap(); }); });
    connect(endAction, &QAction::triggered, this, [this] { FRun([this] { end(); }); });
    // Changes made outside this menu must reach it too.
    connect(FWindow.scene, &SceneOwner::changed, this, [this] { Dispatch([this] { follow(); }); });
    follow();
}

void CompareActions::keepAsB()
{
    Scene next = FWindow.scene->scene();
    next.compare.active = true;
    // Replaces an earlier B; the split flag stays as it was.
    next.compare.materialB = next.sliders;
    FWindow.scene->change(next, QStringLiteral("keep as B"));
    follow();
}

void CompareActions::setSplit(bool On)
{
    Scene next = FWindow.scene->scene();
    // Split before anything is kept keeps the current material as B first.
    if (On && !next.compare.active) {
        next.compare.active = true;
        next.compare.materialB = next.sliders;
    }
    // Turning the split off leaves B and the comparison in place.
    next.compare.split = On;
    FWindow.scene->change(next, QStringLiteral("split view"));
    follow();
}

void CompareActions::swap()
{
    Scene next = FWindow.scene->scene();
    // Callable without the menu's disabled entry in between; with no B kept, the exchange would
    // put a meaningless material on the sliders.
    if (!next.compare.active)
        return;
    std::swap(next.sliders, next.compare.materialB);
    FWindow.scene->change(next, QStringLiteral("swap A and B"));
    follow();
}

void CompareActions::end()
{
    Scene next = FWindow.scene->scene();
    // B and the split flag go together, while the sliders keep A.
    next.compare = Comparison{};
    FWindow.scene->change(next, QStringLiteral("end compare"));
    follow();
}

void CompareActions::follow()
{
    const Comparison& compare = FWindow.scene->scene().compare;
    // setChecked emits toggled but not triggered, so this cannot re-enter setSplit.
    splitAction->setChecked(compare.active && compare.split);
    swapAction->setEnabled(compare.active);
    endAction->setEnabled(compare.active);
    // Descriptions are rewritten only when comparing starts or ends: keeping B sets them, a
    // following split or swap leaves them alone.
    if (compare.active != FDescribed) {
        FDescribed = compare.active;
        const QString text = compare.active ? QString::fromLatin1(EditsMaterialAText) : QString();
        for (TTrackBar* slider : FWindow.sliders)
            if (slider)
                slider->setAccessibleDescription(text);
    }
}
