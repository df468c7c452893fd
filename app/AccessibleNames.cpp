/*
 * Gives the sliders, their value labels and the 3D panel names for assistive technology, pairing
 * both arrays by the slider order that StateSliders returns.
 */
#include "app/AccessibleNames.h"

#include "app/SliderState.h"
#include "controls/TLabel.h"
#include "controls/TPanel.h"
#include "controls/TTrackBar.h"
#include "app/Unit1.h"

void SetAccessibleNames(TForm1& F)
{
    const QString groups[4] = {QStringLiteral("Ambient"), QStringLiteral("Diffuse"), QStringLiteral("Specular"),
                               QStringLiteral("Emission")};
    const QString components[4] = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"),
                                   QStringLiteral("alpha")};
    // Value labels in slider order, TrackBar1 .. TrackBar17.
    TLabel* const labels[17] = {F.Label9,  F.Label11, F.Label12, F.Label13, F.Label17, F.Label16,
                                F.Label15, F.Label14, F.Label21, F.Label20, F.Label19, F.Label18,
                                F.Label25, F.Label24, F.Label23, F.Label22, F.Label26};
    const auto sliders = StateSliders(F);
    for (int i = 0; i < 21; ++i) {
        QString name;
        // Indices 0 to 15 run through four groups of four components: i = 6 gives groups[1] and
        // components[2], "Diffuse blue". Past 16 come the masters, so i = 18 gives "Diffuse
        // master".
        if (i < 16)
            name = groups[i / 4] + QLatin1Char(' ') + components[i % 4];
        else if (i == 16)
            name = QStringLiteral("Shininess");
        else
            name = groups[i - 17] + QStringLiteral(" master");
        sliders[i]->setAccessibleName(name);
        // The masters have no value label, and labels ends at index 16.
        if (i < 17)
            labels[i]->setAccessibleName(name + QStringLiteral(" value"));
    }
    F.Panel3D->setAccessibleName(QStringLiteral("Material preview"));
}
