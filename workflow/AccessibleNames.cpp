#include "workflow/AccessibleNames.h"

#include "app/Unit1.h"
#include "app/Unit1Layout.h"
#include "controls/TLabel.h"
#include "controls/TPanel.h"
#include "controls/TTrackBar.h"

void SetAccessibleNames(TForm1& Form)
{
    // A value label is named after the slider it shows.
    const auto name = [](QWidget* Slider, QWidget* Label, const QString& Name) {
        Slider->setAccessibleName(Name);
        if (Label)
            Label->setAccessibleName(Name + QStringLiteral(" value"));
    };
    for (const TColourGroupRow& row : ColourGroupRows) {
        const QString group = QString::fromLatin1(row.Name);
        for (int c = 0; c < 4; ++c)
            name(Form.*row.Sliders[c], Form.*row.ValueLabels[c],
                 group + QLatin1Char(' ') + QString::fromLatin1(ComponentNames[c]));
        name(Form.*row.Master, nullptr, group + QStringLiteral(" master"));
        // A panel is called as its caption reads; the header's letters are
        // placed by spaces, which a reader would spell out.
        (Form.*row.Panel)->setAccessibleName(QString::fromLatin1(row.Caption));
        (Form.*row.HeaderLabel)->setAccessibleName(QStringLiteral("R G B A"));
    }
    name(Form.TrackBar17, Form.Label26, QStringLiteral("Shininess"));
    Form.Panel3D->setAccessibleName(QStringLiteral("Material preview"));
}
