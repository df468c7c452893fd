/*
 * Runs the form that AppFixture creates and checks its layout, its keyboard and slider behaviour,
 * its OpenGL view and its shutdown. Each test begins with Start(), which shows the form, and then
 * acts on it through real key, mouse, resize and close events or through direct calls to its
 * handlers. Results are read back from the widgets, from the form's own fields and from OpenGL
 * state, so the GL queries need the view's context to be current. Tests that count rotation steps
 * stop Timer1 first, because its ticks turn the same angles.
 */
#include "tests/app/AppFixture.h"

#include <cmath>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <GL/gl.h>

#include "controls/TLabel.h"
#include "controls/TMemo.h"
#include "controls/TPanel.h"
#include "controls/TTrackBar.h"
#include "material/MaterialFile.h"
#include "tests/support/QtPrinters.h"
#include "view/GLView.h"

namespace {

// One expected widget rectangle, relative to the widget's parent. The name serves only to identify
// the row in a failure message, and the widget is borrowed from the form.
struct Placed {
    const char* name;
    QWidget* widget;
    QRect rect;
};

// Builds 33 rows: 13 written out, then a caption and four sliders for each of the four colour
// groups. The rows point into the form, so they must not outlive it.
std::vector<Placed> DesignLayout(TForm1& f)
{
    std::vector<Placed> rows = {
        {"Panel3D", f.Panel3D, {8, 8, 648, 665}},
        {"Panel1", f.Panel1, {687, 8, 105, 313}},
        {"Panel2", f.Panel2, {879, 8, 105, 313}},
        {"Panel3", f.Panel3, {687, 328, 158, 313}},
        {"Panel4", f.Panel4, {879, 328, 105, 313}},
        {"TrackBar18", f.TrackBar18, {663, 46, 18, 255}},
        {"TrackBar19", f.TrackBar19, {855, 46, 18, 255}},
        {"TrackBar20", f.TrackBar20, {663, 366, 18, 255}},
        {"TrackBar21", f.TrackBar21, {855, 366, 18, 255}},
        {"Button1", f.Button1, {666, 648, 318, 25}},
        {"Memo1", f.Memo1, {807, 232, 41, 33}},
        {"TrackBar17", f.TrackBar17, {110, 38, 35, 255}},
        {"Label10", f.Label10, {106, 23, 45, 13}},
    };
    // A row is one colour group and a column is one place from left to right, so the column index
    // also picks the left edge from lefts.
    TTrackBar* sliders[4][4] = {{f.TrackBar1, f.TrackBar2, f.TrackBar3, f.TrackBar4},
                                {f.TrackBar5, f.TrackBar6, f.TrackBar7, f.TrackBar8},
                                {f.TrackBar9, f.TrackBar10, f.TrackBar11, f.TrackBar12},
                                {f.TrackBar13, f.TrackBar14, f.TrackBar15, f.TrackBar16}};
    TLabel* captions[4] = {f.Label2, f.Label4, f.Label6, f.Label8};
    const int lefts[4] = {4, 27, 50, 78};
    for (int g = 0; g < 4; ++g) {
        // The third caption is wider, 154 pixels against 100, as Panel3 is 158 wide and the other
        // colour panels 105.
        rows.push_back({"caption label", captions[g], {2, 4, g == 2 ? 154 : 100, 13}});
        for (int c = 0; c < 4; ++c)
            rows.push_back({"colour slider", sliders[g][c], {lefts[c], 38, 22, 255}});
    }
    return rows;
}

} // namespace

TEST_F(AppFixture, StartsWithTheDesignLayoutAndCaptions)
{
    Start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Material settings test"));
    EXPECT_EQ(form->size(), QSize(992, 681));
    EXPECT_EQ(form->pos(), QPoint(285, 96));
    // geometry() is relative to the parent, which is why sliders in different panels share the
    // same expected rectangles.
    for (const Placed& p : DesignLayout(*form))
        EXPECT_EQ(p.widget->geometry(), p.rect) << p.name;

    // Labels that fit their text keep their left edge at the design place.
    TForm1& f = *form;
    // Only the position is compared, since the size follows the text. Each value label sits two
    // pixels right of its slider's left edge, for example 6 for the slider at 4. From the second
    // group on, the label numbers run backwards: Label17 is leftmost and Label14 rightmost.
    const std::pair<TLabel*, QPoint> valueLabels[] = {
        {f.Label9, {6, 295}},    {f.Label11, {29, 295}}, {f.Label12, {52, 295}}, {f.Label13, {80, 295}},
        {f.Label17, {6, 295}},   {f.Label16, {29, 295}}, {f.Label15, {52, 295}}, {f.Label14, {80, 295}},
        {f.Label21, {6, 295}},   {f.Label20, {29, 295}}, {f.Label19, {52, 295}}, {f.Label18, {80, 295}},
        {f.Label25, {6, 295}},   {f.Label24, {29, 295}}, {f.Label23, {52, 295}}, {f.Label22, {80, 295}},
        {f.Label26, {122, 292}}, {f.Label1, {2, 23}},    {f.Label3, {2, 23}},    {f.Label5, {2, 23}},
        {f.Label7, {2, 23}},
    };
    for (const auto& [label, at] : valueLabels)
        EXPECT_EQ(label->pos(), at) << label->text().toStdString();
    // The same positions recur in all four panels, so a label in the wrong panel would pass the
    // check above. The parent tells them apart.
    const std::pair<TLabel*, QWidget*> labelParents[] = {
        {f.Label1, f.Panel1},  {f.Label9, f.Panel1}, {f.Label13, f.Panel1}, {f.Label3, f.Panel2},
        {f.Label16, f.Panel2}, {f.Label5, f.Panel3}, {f.Label19, f.Panel3}, {f.Label26, f.Panel3},
        {f.Label10, f.Panel3}, {f.Label7, f.Panel4}, {f.Label24, f.Panel4},
    };
    for (const auto& [label, panel] : labelParents)
        EXPECT_EQ(label->parentWidget(), panel) << label->text().toStdString();
    for (TLabel* header : {f.Label1, f.Label3, f.Label5, f.Label7})
        EXPECT_EQ(header->text(), QStringLiteral("   R     G     B       A   "));

    EXPECT_EQ(form->Label2->text(), QStringLiteral("Ambient color"));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Diffuse color"));
    EXPECT_EQ(form->Label6->text(), QStringLiteral("Specular settings"));
    EXPECT_EQ(form->Label8->text(), QStringLiteral("Emission color"));
    EXPECT_EQ(form->Label10->text(), QStringLiteral("Shininess"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Save current material parameters to file"));
    EXPECT_TRUE(form->Panel3D->Caption().isEmpty()); // cleared by the view at show time
    EXPECT_FALSE(form->Memo1->isVisible());
    // Positions count down from the top, so a colour value is 255 minus the position: 203 here
    // goes with the 52 that Label9 shows, and 50 with a diffuse value of 205.
    EXPECT_EQ(form->TrackBar18->Position(), 203);
    EXPECT_EQ(form->TrackBar19->Position(), 50);
    EXPECT_EQ(form->TrackBar20->Position(), 255);
    EXPECT_EQ(form->TrackBar21->Position(), 255);
    // OpenGL accepts a specular exponent from 0 to 128 only, so this slider stops short of the 255
    // used for colours.
    EXPECT_EQ(form->TrackBar17->Max(), 128);
    EXPECT_EQ(form->TrackBar18->ThumbLength(), 15);
    EXPECT_EQ(form->TrackBar1->ThumbLength(), 20);
    // No message box came up during a normal start.
    EXPECT_TRUE(watcher->Texts.isEmpty());
    EXPECT_TRUE(glViewIsCurrent());
}

// Range, steps, thumb, tick marks and focus of every slider, as laid out.
TEST_F(AppFixture, EverySliderHasItsRangeStepsThumbAndTicks)
{
    Start();
    TForm1& f = *form;
    struct Settings {
        int max, line, page, thumb;
        QSlider::TickPosition ticks;
        int tickInterval;
    };
    const Settings colour{255, 1, 2, 20, QSlider::TicksRight, 1};
    const Settings master{255, 1, 2, 15, QSlider::TicksRight, 1};
    const Settings shininess{128, 1, 1, 20, QSlider::TicksBothSides, 2};
    const std::pair<TTrackBar*, Settings> sliders[] = {
        {f.TrackBar1, colour},     {f.TrackBar2, colour},  {f.TrackBar3, colour},  {f.TrackBar4, colour},
        {f.TrackBar5, colour},     {f.TrackBar6, colour},  {f.TrackBar7, colour},  {f.TrackBar8, colour},
        {f.TrackBar9, colour},     {f.TrackBar10, colour}, {f.TrackBar11, colour}, {f.TrackBar12, colour},
        {f.TrackBar13, colour},    {f.TrackBar14, colour}, {f.TrackBar15, colour}, {f.TrackBar16, colour},
        {f.TrackBar17, shininess}, {f.TrackBar18, master}, {f.TrackBar19, master}, {f.TrackBar20, master},
        {f.TrackBar21, master},
    };
    // The trace prints the running number as the slider's name, so the array above must stay in
    // numeric order without gaps.
    int n = 0;
    for (const auto& [slider, want] : sliders) {
        SCOPED_TRACE(testing::Message() << "TrackBar" << ++n);
        EXPECT_EQ(slider->orientation(), Qt::Vertical);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->Max(), want.max);
        EXPECT_EQ(slider->LineSize(), want.line);
        EXPECT_EQ(slider->PageSize(), want.page);
        EXPECT_EQ(slider->ThumbLength(), want.thumb);
        EXPECT_EQ(slider->tickPosition(), want.ticks);
        EXPECT_EQ(slider->tickInterval(), want.tickInterval);
        // Only the Tab bit is tested: a slider may still take the focus from a click, which the
        // keyboard test further down relies on.
        EXPECT_FALSE(slider->focusPolicy() & Qt::TabFocus) << "in the Tab order";
    }
}

TEST_F(AppFixture, EveryCaptionFitsItsControl)
{
    Start();
    // The search is recursive, so labels inside the panels are checked along with any placed
    // directly on the form.
    for (TLabel* label : form->findChildren<TLabel*>()) {
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        // One pixel of overhang is allowed: a label 13 pixels high may hold a font 14 pixels high.
        EXPECT_LE(metrics.height(), label->height() + 1) << label->text().toStdString();
        EXPECT_EQ(label->font().pixelSize(), 11);
    }
    const QFontMetrics metrics(form->Button1->font());
    // Sixteen pixels are kept for the button's frame and margins, so at a width of 318 the text
    // must stay below 302.
    EXPECT_LT(metrics.horizontalAdvance(form->Button1->text()) + 16, form->Button1->width());
}

TEST_F(AppFixture, WiderWindowMovesTheRightHandControlsAndWidensTheViewOnly)
{
    Start();
    std::vector<std::pair<QWidget*, QRect>> before;
    // Direct children only: controls inside a panel move along with it and their own geometry,
    // relative to that panel, does not change.
    for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        before.push_back({w, w->geometry()});
    int resizes = 0;
    // The viewport covers the panel in device pixels, whatever the scale.
    const qreal ratio = form->Panel3D->devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        EXPECT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // The check runs inside each resize, when the signal arrives, so it proves that the viewport
    // is already up to date at that moment. It captures locals by reference, which stay alive for
    // all the resizes below.
    QObject::connect(form->Panel3D, &TPanel::Resized, [&] {
        ++resizes;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], qRound(form->Panel3D->width() * ratio));
        EXPECT_EQ(viewport[3], qRound(form->Panel3D->height() * ratio));
    });

    // The form grows from 992 to 1092, so the view gains 100 pixels of width and everything beside
    // it shifts by 100.
    form->resize(1092, 681);
    for (const auto& [w, rect] : before) {
        if (w == form->Panel3D)
            EXPECT_EQ(w->geometry(), rect.adjusted(0, 0, 100, 0));
        else
            EXPECT_EQ(w->geometry(), rect.translated(100, 0)) << w->objectName().toStdString();
    }
    // Only the height grows now, by 50. The view takes it all, and the other controls keep both
    // their size and their top edge.
    form->resize(1092, 731);
    for (const auto& [w, rect] : before) {
        if (w == form->Panel3D)
            EXPECT_EQ(w->geometry(), rect.adjusted(0, 0, 100, 50));
        else
            EXPECT_EQ(w->geometry(), rect.translated(100, 0)) << w->objectName().toStdString();
    }
    // One signal for each of the two resizes. The count is taken before the next resize, which
    // raises it again.
    EXPECT_EQ(resizes, 2);

    // Down to nothing: the view keeps one pixel of height, so the aspect ratio
    // stays finite.
    form->resize(300, 5);
    // The form is 16 pixels higher than the view, so a height of 5 would give the view -11 without
    // the lower limit.
    EXPECT_EQ(form->Panel3D->height(), 1);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double v : projection)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(AppFixture, TabReachesOnlyTheButton)
{
    Start();
    // Focus can be set from code although the slider is outside the Tab order, which gives the
    // first Tab a place to leave.
    form->TrackBar5->setFocus();
    // The first Tab goes from the slider to the button. The later ones go round the whole chain
    // and must come back to the button.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    }
}

namespace {

// Holds keys through real key events to the window, then runs ticks' worth
// of rotation updates and records the angles.
std::vector<std::pair<float, float>> HoldFor(TForm1& form, std::initializer_list<Qt::Key> keys, int ticks,
                                             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (Qt::Key key : keys)
        QTest::keyPress(form.windowHandle(), key, modifiers);
    std::vector<std::pair<float, float>> angles;
    for (int i = 0; i < ticks; ++i) {
        // Each call stands for one timer tick, so entry i holds the angles after i + 1 ticks.
        // Timer1 should be stopped by the caller, or its ticks could add to the count.
        form.UpdateRotation();
        angles.push_back({form.RotationX, form.RotationZ});
    }
    // Releasing the keys leaves none held, so consecutive calls do not mix their keys. The angles
    // are not reset and carry over to the next call.
    for (Qt::Key key : keys)
        QTest::keyRelease(form.windowHandle(), key, modifiers);
    return angles;
}

} // namespace

TEST_F(AppFixture, HeldKeysTurnOneDegreePerTickAndWrapBeyondAFullTurn)
{
    Start();
    form->Timer1->stop(); // ticks are counted here, one by one

    // 362 ticks go two beyond a full turn: index 359 is the 360th tick and still reads 360, and
    // the next reads 1 instead of 361.
    auto w = HoldFor(*form, {Qt::Key_W}, 362);
    EXPECT_EQ(w[0].first, 1.0f);
    EXPECT_EQ(w[358].first, 359.0f);
    EXPECT_EQ(w[359].first, 360.0f); // 360 itself does not wrap
    EXPECT_EQ(w[360].first, 1.0f);
    EXPECT_EQ(w[361].first, 2.0f);
    EXPECT_EQ(w[361].second, 0.0f);

    form->RotationX = 0;
    // The negative direction mirrors this: -360 is kept, and the tick after it gives -1.
    auto s = HoldFor(*form, {Qt::Key_S}, 361);
    EXPECT_EQ(s[359].first, -360.0f);
    EXPECT_EQ(s[360].first, -1.0f);

    form->RotationX = 5;
    // Opposite keys cancel out on both axes, so the angles stay at their starting values of 5 and
    // 0.
    for (auto [x, z] : HoldFor(*form, {Qt::Key_W, Qt::Key_S, Qt::Key_A, Qt::Key_D}, 3))
        EXPECT_TRUE(x == 5.0f && z == 0.0f);

    form->RotationX = form->RotationZ = 0;
    auto wd = HoldFor(*form, {Qt::Key_W, Qt::Key_D}, 2);
    EXPECT_EQ(wd[1], (std::pair<float, float>{2.0f, 2.0f}));
    // RotationZ starts at the 2 left by the previous call, so three ticks of A give 1, 0 and -1.
    auto a = HoldFor(*form, {Qt::Key_A}, 3);
    EXPECT_EQ(a[2].second, -1.0f);

    // Shift, Alt and Ctrl change nothing about the letter.
    form->RotationX = 0;
    // One tick with each of three modifiers, without a reset in between, adds up to 3 degrees.
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier})
        HoldFor(*form, {Qt::Key_W}, 1, m);
    EXPECT_EQ(form->RotationX, 3.0f);

    // Released: nothing turns any more.
    const float x = form->RotationX;
    form->UpdateRotation();
    EXPECT_EQ(form->RotationX, x);

    // Codes outside the table change nothing.
    std::uint16_t big = 300;
    // The copy takes the whole key table, so this array must be as long as KeyDown. Code 300 lies
    // beyond its last index, 255.
    bool before[256];
    std::copy(std::begin(form->KeyDown), std::end(form->KeyDown), before);
    form->FormKeyDown(form.get(), big, 0);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(form->KeyDown)));
}

TEST_F(AppFixture, KeysWhileASliderHasFocusReachTheWindowAndMoveTheSlider)
{
    Start();
    form->Timer1->stop();
    QTest::mouseClick(form->TrackBar6, Qt::LeftButton, {}, QPoint(11, 250)); // focus, one page down
    ASSERT_EQ(QApplication::focusWidget(), form->TrackBar6);
    // Read after the click, because the click itself moves the slider by a page.
    const int at = form->TrackBar6->Position();
    QTest::keyPress(form->windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(form->KeyDown[VK_DOWN]);
    EXPECT_EQ(form->TrackBar6->Position(), at + 1);
    QTest::keyRelease(form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form->windowHandle(), Qt::Key_PageDown);
    // The earlier Down added one line of 1 and PageDown adds a page of 2, which makes 3 in total.
    EXPECT_EQ(form->TrackBar6->Position(), at + 3);
    QTest::keyPress(form->windowHandle(), Qt::Key_W);
    EXPECT_TRUE(form->KeyDown[VK_W]);
    EXPECT_FALSE(form->KeyDown[VK_DOWN]);
}

TEST_F(AppFixture, TicksTurnTheSceneAndStopWhenTheWindowCloses)
{
    Start();
    QTest::keyPress(form->windowHandle(), Qt::Key_D);
    // Waits for a number of degrees, not for a fixed time, so a slow machine only takes longer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->RotationZ >= 4.0f; }, 5000));

    form->close();
    // These hold as soon as close() returns: the timer is stopped and the rendering context
    // released without another turn of the event loop.
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(GLRenderContext, nullptr);
    EXPECT_FALSE(glViewIsCurrent());
    // D is still held down, so an angle that stays put shows that the ticks have stopped, not that
    // no key is pressed.
    const float z = form->RotationZ;
    QTest::qWait(150); // six ticks' worth
    EXPECT_EQ(form->RotationZ, z);
}

TEST_F(AppFixture, ClosingTheWindowEndsTheEventLoopWithExitCodeZero)
{
    Start();
    // Queued before exec(), which blocks until the window has closed.
    QTimer::singleShot(100, form.get(), [this] { form->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->Timer1->isActive());
}

TEST_F(AppFixture, MissingBackgroundIsReportedOnceBeforeTheWindowAppearsAndTheRestStillRuns)
{
    // Starts as true so that the test also fails if the callback never runs.
    bool exposedDuringBox = true;
    Start(false, [this, &exposedDuringBox] { exposedDuringBox = form->windowHandle()->isExposed(); });
    ASSERT_EQ(watcher->Texts.size(), 1);
    EXPECT_EQ(watcher->Texts[0], QStringLiteral("Cannot open file %1/Background.bmp.").arg(folder.path()));
    EXPECT_EQ(watcher->Icons, 1);
    EXPECT_FALSE(exposedDuringBox);
    // Zero is OpenGL's name for no texture.
    EXPECT_EQ(form->BackgroundTexture, 0u);
    // The later steps ran: view, projection and sliders are in place.
    EXPECT_TRUE(glViewIsCurrent());
    EXPECT_EQ(form->Label9->text(), QStringLiteral("52"));
    EXPECT_EQ(form->Label26->text(), QStringLiteral("0"));
}

TEST_F(AppFixture, ResizeStormKeepsViewportAndProjectionInStep)
{
    Start();
    // The view is 16 pixels lower than the form, so 17, 16 and 15 would leave it 1, 0 and -1
    // pixels. The widths 344 and 343 do the same around zero, since 344 pixels lie beside the
    // view.
    const int heights[] = {681, 400, 40, 17, 16, 15, 9, 2, 1, 0, 1, 100, 681, 1000};
    const int widths[] = {992, 1200, 700, 344, 343, 100, 20};
    const qreal ratio = form->Panel3D->devicePixelRatioF();
    // The loop steps through 14 pairs of width and height and repeats them about 142 times. ASSERT
    // ends it at the first mismatch, and the index in the message tells which pair it was.
    for (int i = 0; i < 2000; ++i) {
        form->resize(widths[i % std::size(widths)], heights[i % std::size(heights)]);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        ASSERT_GE(form->Panel3D->height(), 1) << i;
        ASSERT_EQ(viewport[2], qRound(form->Panel3D->width() * ratio)) << i;
        ASSERT_EQ(viewport[3], qRound(form->Panel3D->height() * ratio)) << i;
        GLdouble projection[16] = {};
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (double v : projection)
            ASSERT_TRUE(std::isfinite(v)) << i;
    }
    // Still drawing afterwards.
    form->resize(992, 681);
    // Calls the tick handler directly, so a frame is requested without waiting for the timer.
    form->Timer1Timer(form->Timer1);
    EXPECT_TRUE(glViewIsCurrent());
}

TEST_F(AppFixture, ClosingWhileAnErrorBoxIsOpenStopsTheTicksAndExitsWithZero)
{
    Start();
    QTest::keyPress(form->windowHandle(), Qt::Key_D);
    bool releasedDuringBox = false;
    // Replaces the fixture's watcher with one that closes the form while the box is open. The wait
    // before it lets events run inside the box's own loop.
    watcher = std::make_unique<TModalWatcher>([&] {
        QTest::qWait(100);
        form->close();
        releasedDuringBox = GLRenderContext == nullptr && !form->Timer1->isActive();
    });
    int exitCode = -1;
    // Runs once exec() has started, so the file dialog and the error box open inside the main
    // loop, as they would for a user. The folder in the chosen path does not exist, so the save
    // fails and brings up the box.
    QTimer::singleShot(0, form.get(), [&] {
        WithFileDialog([&] { form->Button1->click(); },
                       [&](QFileDialog& d) { TypeAndAccept(d, folder.filePath("missing/m.txt")); });
    });
    exitCode = QApplication::exec();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(watcher->Texts.size(), 1);
    EXPECT_TRUE(releasedDuringBox);
    // D was never released, so any tick still running would change this angle.
    const float z = form->RotationZ;
    QTest::qWait(100);
    EXPECT_EQ(form->RotationZ, z);
}
