#include "tests/app/AppFixture.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>

#include <array>
#include <map>

#include "controls/TLabel.h"
#include "controls/TMemo.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "material/MaterialFile.h"
#include "tests/support/QtPrinters.h"

namespace {

struct GroupView {
    const char* name;
    TTrackBar* sliders[4];
    TLabel* labels[4];
    const float* colour;
};

std::vector<GroupView> Groups(TForm1& f)
{
    return {
        {"ambient",
         {f.TrackBar1, f.TrackBar2, f.TrackBar3, f.TrackBar4},
         {f.Label9, f.Label11, f.Label12, f.Label13},
         f.Material.Ambient},
        {"diffuse",
         {f.TrackBar5, f.TrackBar6, f.TrackBar7, f.TrackBar8},
         {f.Label17, f.Label16, f.Label15, f.Label14},
         f.Material.Diffuse},
        {"specular",
         {f.TrackBar9, f.TrackBar10, f.TrackBar11, f.TrackBar12},
         {f.Label21, f.Label20, f.Label19, f.Label18},
         f.Material.Specular},
        {"emission",
         {f.TrackBar13, f.TrackBar14, f.TrackBar15, f.TrackBar16},
         {f.Label25, f.Label24, f.Label23, f.Label22},
         f.Material.Emission},
    };
}

// Sliders, labels and material as a normal start leaves them.
void ExpectStartState(TForm1& f)
{
    const int rgbPositions[4] = {203, 50, 255, 255};
    const char* rgbLabels[4] = {"52", "205", "0", "0"};
    const float rgbValues[4] = {52 / 255.0f, 205 / 255.0f, 0.0f, 0.0f};
    int g = 0;
    for (const GroupView& group : Groups(f)) {
        for (int c = 0; c < 4; ++c) {
            const bool alpha = c == 3;
            EXPECT_EQ(group.sliders[c]->Position(), alpha ? 0 : rgbPositions[g]) << group.name << c;
            EXPECT_EQ(group.labels[c]->text(), QString::fromLatin1(alpha ? "255" : rgbLabels[g])) << group.name << c;
            EXPECT_EQ(group.colour[c], alpha ? 1.0f : rgbValues[g]) << group.name << c;
        }
        ++g;
    }
    EXPECT_EQ(f.TrackBar17->Position(), 128);
    EXPECT_EQ(f.Label26->text(), QStringLiteral("0"));
    EXPECT_EQ(f.Material.Shininess, 0);
    // The masters keep their layout positions.
    EXPECT_EQ(f.TrackBar18->Position(), 203);
    EXPECT_EQ(f.TrackBar19->Position(), 50);
    EXPECT_EQ(f.TrackBar20->Position(), 255);
    EXPECT_EQ(f.TrackBar21->Position(), 255);
}

} // namespace

TEST_F(AppFixture, ShowPositionsTheSlidersFromTheMaterial)
{
    Start();
    ExpectStartState(*form);
}

TEST_F(AppFixture, ShowPositionsTheSlidersEvenWhenTheBackdropIsMissing)
{
    Start(false);
    EXPECT_EQ(watcher->Texts.size(), 1);
    ExpectStartState(*form);
}

TEST_F(AppFixture, SliderMovesRewriteTheirGroupAndLabels)
{
    Start();
    TForm1& f = *form;
    struct Case {
        const char* what;
        TTrackBar* slider;
        int position;
        const float* component;
        float value;
        TLabel* label;
        const char* text;
    } cases[] = {
        {"diffuse red top", f.TrackBar5, 0, &f.Material.Diffuse[0], 1.0f, f.Label17, "255"},
        {"diffuse red bottom", f.TrackBar5, 255, &f.Material.Diffuse[0], 0.0f, f.Label17, "0"},
        {"emission alpha bottom", f.TrackBar16, 255, &f.Material.Emission[3], 0.0f, f.Label22, "0"},
        {"specular green middle", f.TrackBar10, 100, &f.Material.Specular[1], 155 / 255.0f, f.Label20, "155"},
        {"clamped below", f.TrackBar2, -20, &f.Material.Ambient[1], 1.0f, f.Label11, "255"},
    };
    for (const Case& c : cases) {
        c.slider->SetPosition(c.position);
        EXPECT_EQ(*c.component, c.value) << c.what;
        EXPECT_EQ(c.label->text(), QString::fromLatin1(c.text)) << c.what;
    }

    f.TrackBar17->SetPosition(0);
    EXPECT_EQ(f.Material.Shininess, 128);
    EXPECT_EQ(f.Label26->text(), QStringLiteral("128"));
    f.TrackBar17->SetPosition(500);
    EXPECT_EQ(f.TrackBar17->Position(), 128);
    EXPECT_EQ(f.Material.Shininess, 0);
    EXPECT_EQ(f.Label26->text(), QStringLiteral("0"));
}

namespace {

// Everything a slider move could touch: the sixteen components, the
// shininess, every label's text and every slider's position.
struct Snapshot {
    std::array<float, 16> components;
    int shininess;
    std::map<const TLabel*, QString> labels;
    std::map<const TTrackBar*, int> positions;

    static Snapshot Of(TForm1& f)
    {
        Snapshot s{};
        const float* colours[4] = {f.Material.Ambient, f.Material.Diffuse, f.Material.Specular, f.Material.Emission};
        for (int n = 0; n < 16; ++n)
            s.components[n] = colours[n / 4][n % 4];
        s.shininess = f.Material.Shininess;
        for (const TLabel* l : f.findChildren<TLabel*>())
            s.labels[l] = l->text();
        for (const TTrackBar* t : f.findChildren<TTrackBar*>())
            s.positions[t] = t->Position();
        return s;
    }
};

// The sixteen colour sliders in the order the layout numbers them: four per
// colour (ambient, diffuse, specular, emission), red, green, blue, alpha.
std::array<TTrackBar*, 16> ColourSliders(TForm1& f)
{
    return {f.TrackBar1,  f.TrackBar2,  f.TrackBar3,  f.TrackBar4,  f.TrackBar5,  f.TrackBar6,
            f.TrackBar7,  f.TrackBar8,  f.TrackBar9,  f.TrackBar10, f.TrackBar11, f.TrackBar12,
            f.TrackBar13, f.TrackBar14, f.TrackBar15, f.TrackBar16};
}

// The value label under a slider, found by where both are on screen: the
// one whose left edge lies within the slider's width, just below it.
TLabel* LabelUnder(TForm1& f, const QWidget* Slider)
{
    const QRect s(Slider->mapTo(&f, QPoint(0, 0)), Slider->size());
    std::vector<TLabel*> found;
    for (TLabel* l : f.findChildren<TLabel*>()) {
        const QRect r(l->mapTo(&f, QPoint(0, 0)), l->size());
        if (r.left() >= s.left() && r.left() <= s.right() && r.top() >= s.bottom() - 4 && r.top() <= s.bottom() + 8)
            found.push_back(l);
    }
    EXPECT_EQ(found.size(), 1u) << Slider->objectName().toStdString();
    return found.empty() ? nullptr : found.front();
}

} // namespace

// Each colour slider writes its own component of its own colour and the
// label under it, and nothing else; a slider wired to the wrong group or two
// labels swapped within a group show here.
TEST_F(AppFixture, EveryColourSliderWritesItsOwnComponentAndTheLabelUnderIt)
{
    Start();
    TForm1& f = *form;
    const auto sliders = ColourSliders(f);
    const TLabel* const named[16] = {f.Label9,  f.Label11, f.Label12, f.Label13, f.Label17, f.Label16,
                                     f.Label15, f.Label14, f.Label21, f.Label20, f.Label19, f.Label18,
                                     f.Label25, f.Label24, f.Label23, f.Label22};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(testing::Message() << "TrackBar" << n + 1);
        TLabel* const label = LabelUnder(f, sliders[n]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label, named[n]);
        const int position = 3 + 11 * n; // a value no other slider has
        const int k = 255 - position;

        Snapshot want = Snapshot::Of(f);
        want.components[n] = k / 255.0f;
        want.labels[label] = QString::number(k);
        want.positions[sliders[n]] = position;

        sliders[n]->SetPosition(position);
        const Snapshot got = Snapshot::Of(f);
        EXPECT_EQ(got.components, want.components);
        EXPECT_EQ(got.shininess, want.shininess);
        EXPECT_EQ(got.labels.at(label), QString::number(k));
        EXPECT_TRUE(got.labels == want.labels) << "a label other than the one under the slider changed";
        EXPECT_TRUE(got.positions == want.positions) << "another slider moved";
    }
}

// A master sets the red, green and blue sliders of the colour beside it,
// with their components and labels, and leaves the alpha, the other colours
// and the shininess as they were.
TEST_F(AppFixture, EveryMasterSetsRedGreenBlueOfItsOwnColourOnly)
{
    Start();
    TForm1& f = *form;
    const auto sliders = ColourSliders(f);
    // Alphas away from their start, so a master that reached them would show.
    for (int g = 0; g < 4; ++g)
        sliders[4 * g + 3]->SetPosition(60 + g);

    TTrackBar* const masters[4] = {f.TrackBar18, f.TrackBar19, f.TrackBar20, f.TrackBar21};
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(testing::Message() << "TrackBar" << 18 + g);
        const int position = 17 + 29 * g;
        const int k = 255 - position;
        Snapshot want = Snapshot::Of(f);
        want.positions[masters[g]] = position;
        for (int c = 0; c < 3; ++c) {
            TTrackBar* const slider = sliders[4 * g + c];
            want.components[4 * g + c] = k / 255.0f;
            want.positions[slider] = position;
            want.labels[LabelUnder(f, slider)] = QString::number(k);
        }

        masters[g]->SetPosition(position);
        const Snapshot got = Snapshot::Of(f);
        EXPECT_EQ(got.components, want.components);
        EXPECT_EQ(got.shininess, want.shininess);
        EXPECT_TRUE(got.labels == want.labels);
        EXPECT_TRUE(got.positions == want.positions);
    }
}

// Before show the sliders stand at the layout's start while the material
// holds its defaults: the first move rewrites the whole colour from the
// sliders, and only that colour.
TEST(AppBeforeShow, AMoveRewritesItsWholeColourFromTheSliders)
{
    TForm1 f;
    f.TrackBar1->SetPosition(100);
    EXPECT_EQ(std::vector<float>(f.Material.Ambient, f.Material.Ambient + 4),
              (std::vector<float>{155 / 255.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(f.Material.Diffuse, f.Material.Diffuse + 4),
              (std::vector<float>{0.8f, 0.8f, 0.8f, 1.0f}));
    EXPECT_EQ(f.Material.Shininess, 0);
    for (const auto& [label, text] :
         {std::pair{f.Label9, "155"}, {f.Label11, "255"}, {f.Label13, "255"}, {f.Label17, "255"}, {f.Label26, "128"}})
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
}

// Components outside 0..1, which no slider makes, put their sliders at the
// ends; the updates that follow write the ends' values back.
TEST(AppBeforeShow, SlidersFromAMaterialOutsideTheRangeEndAtTheLimits)
{
    TForm1 f;
    f.Material.Specular[0] = -0.5f;
    f.Material.Specular[1] = 1.5f;
    f.Material.Shininess = -10;
    f.SetSlidersFromMaterial();
    EXPECT_EQ(f.TrackBar9->Position(), 255);
    EXPECT_EQ(f.TrackBar10->Position(), 0);
    EXPECT_EQ(f.TrackBar17->Position(), 128);
    EXPECT_EQ(std::vector<float>(f.Material.Specular, f.Material.Specular + 4),
              (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(f.Material.Shininess, 0);
    EXPECT_EQ(f.Label21->text(), QStringLiteral("0"));
    EXPECT_EQ(f.Label20->text(), QStringLiteral("255"));
}

TEST_F(AppFixture, AnAlphaMoveRewritesTheWholeColourWithTheSameRedGreenBlue)
{
    Start();
    form->TrackBar4->SetPosition(55);
    EXPECT_EQ(form->Material.Ambient[0], 52 / 255.0f);
    EXPECT_EQ(form->Material.Ambient[2], 52 / 255.0f);
    EXPECT_EQ(form->Material.Ambient[3], 200 / 255.0f);
    EXPECT_EQ(form->Label13->text(), QStringLiteral("200"));
    EXPECT_EQ(form->Material.Diffuse[0], 205 / 255.0f); // other colours untouched
}

TEST_F(AppFixture, MastersSetTheirGroupsRedGreenBlueOnlyWhereTheyMove)
{
    Start();
    TForm1& f = *form;
    QSignalSpy red(f.TrackBar1, &TTrackBar::Change), green(f.TrackBar2, &TTrackBar::Change),
        blue(f.TrackBar3, &TTrackBar::Change), alpha(f.TrackBar4, &TTrackBar::Change);

    f.TrackBar18->SetPosition(100); // stands in for the user's move
    EXPECT_EQ(red.count() + green.count() + blue.count(), 3);
    EXPECT_EQ(alpha.count(), 0);
    for (TTrackBar* s : {f.TrackBar1, f.TrackBar2, f.TrackBar3})
        EXPECT_EQ(s->Position(), 100);
    for (TLabel* l : {f.Label9, f.Label11, f.Label12})
        EXPECT_EQ(l->text(), QStringLiteral("155"));
    EXPECT_EQ(f.Material.Ambient[1], 155 / 255.0f);
    EXPECT_EQ(f.Material.Ambient[3], 1.0f);
    EXPECT_EQ(f.Label13->text(), QStringLiteral("255"));

    // The group already stands where the master is: no update at all.
    red.clear(), green.clear(), blue.clear();
    emit f.TrackBar18->Change();
    EXPECT_EQ(red.count() + green.count() + blue.count(), 0);

    // One slider already there: only the other two update.
    f.TrackBar6->SetPosition(30);
    QSignalSpy dRed(f.TrackBar5, &TTrackBar::Change), dGreen(f.TrackBar6, &TTrackBar::Change),
        dBlue(f.TrackBar7, &TTrackBar::Change);
    f.TrackBar19->SetPosition(30);
    EXPECT_EQ(dRed.count(), 1);
    EXPECT_EQ(dGreen.count(), 0);
    EXPECT_EQ(dBlue.count(), 1);
    EXPECT_EQ(f.Material.Diffuse[2], 225 / 255.0f);

    // A colour slider never moves its master.
    f.TrackBar13->SetPosition(7);
    EXPECT_EQ(f.TrackBar21->Position(), 255);
}

TEST_F(AppFixture, EveryValueOnALabelIsTheNumberExported)
{
    Start();
    for (int k = 0; k <= 255; ++k) {
        form->TrackBar9->SetPosition(255 - k);
        ASSERT_EQ(form->Label21->text(), QString::number(k));
        ASSERT_EQ(materialFileLines(form->Material).at(12), QString::number(k)) << k;
    }
}

TEST_F(AppFixture, SaveWritesTheMaterialFileThroughTheDialog)
{
    Start();
    const QString target = folder.filePath("first.txt");
    WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
    EXPECT_EQ(ReadAll(target), QByteArray(StartFile));
    EXPECT_EQ(form->Memo1->FileBytes(), QByteArray(StartFile)); // the text list keeps the last export
    EXPECT_EQ(form->SaveDialog1->FileName(), target);

    // Twice gives the same file; over a longer file nothing of it survives.
    QFile longer(folder.filePath("longer.txt"));
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    longer.write(QByteArray(4000, 'x'));
    longer.close();
    for (int i = 0; i < 2; ++i)
        WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, longer.fileName()); });
    EXPECT_EQ(ReadAll(longer.fileName()), QByteArray(StartFile));

    // A name typed without an extension gets ".txt".
    WithFileDialog([&] { form->Button1->click(); },
                   [&](QFileDialog& d) { TypeAndAccept(d, folder.filePath("plain")); });
    EXPECT_EQ(ReadAll(folder.filePath("plain.txt")), QByteArray(StartFile));
    EXPECT_TRUE(watcher->Texts.isEmpty());
}

// The dialog the button opens, as the user first sees it.
TEST_F(AppFixture, SaveDialogOffersMaterialTxtAsTextFile)
{
    Start();
    QString title, suffix, offered;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    WithFileDialog([&] { form->Button1->click(); },
                   [&](QFileDialog& d) {
                       title = d.windowTitle();
                       filters = d.nameFilters();
                       suffix = d.defaultSuffix();
                       mode = d.acceptMode();
                       offered = d.selectedFiles().value(0);
                       d.reject();
                   });
    EXPECT_EQ(title, QStringLiteral("Save material parameters"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Text file (*.txt)")});
    EXPECT_EQ(suffix, QStringLiteral("txt"));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(QFileInfo(offered).isAbsolute()) << offered.toStdString();
    EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("Material.txt"));
}

TEST_F(AppFixture, ReturnOnTheFocusedButtonSavesAndOnASliderDoesNot)
{
    Start();
    form->Button1->setFocus();
    const QString target = folder.filePath("by-return.txt");
    WithFileDialog([&] { QTest::keyClick(form->windowHandle(), Qt::Key_Return); },
                   [&](QFileDialog& d) { TypeAndAccept(d, target); });
    EXPECT_EQ(ReadAll(target), QByteArray(StartFile));

    form->TrackBar5->setFocus();
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AppFixture, CancelWritesNothingAndLeavesTheTextListAlone)
{
    Start();
    form->Memo1->Append(QStringLiteral("earlier"));
    const QStringList before = form->Memo1->Lines();
    WithFileDialog([&] { form->Button1->click(); }, [](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(form->Memo1->Lines(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Background.bmp")});
}

TEST_F(AppFixture, AFailedSaveIsShownWhileTheViewKeepsTurning)
{
    float turnedWhileOpen = 0;
    Start();
    watcher = std::make_unique<TModalWatcher>([&] {
        // Turning at all while the box is open, however slowly a loaded
        // machine ticks.
        const float z = form->RotationZ;
        (void)QTest::qWaitFor([&] { return form->RotationZ - z > 2.0f; }, 5000);
        turnedWhileOpen = form->RotationZ - z;
    });
    QTest::keyPress(form->windowHandle(), Qt::Key_D);
    const QString target = folder.filePath("no/such/folder/m.txt");
    WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->Texts.size() == 1; }, 5000));
    EXPECT_EQ(watcher->Texts.size(), 1);
    EXPECT_EQ(watcher->Texts[0], QStringLiteral("Cannot create file %1: No such file or directory.").arg(target));
    EXPECT_GT(turnedWhileOpen, 2.0f);
    EXPECT_FALSE(QFile::exists(target));
    // The program runs on, the material as it was.
    ExpectStartState(*form);
    EXPECT_EQ(form->Memo1->Lines().size(), 23);
}
