#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/FramedMenu.h"
#include "ComponentKit/SchemePalette.h"

#include <QImage>
#include <QLabel>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace componentkit;

TEST(FramedMenu, ItsEdgeIsDrawnInTheSchemeAndStandsOutFromTheMenuAndWhatLiesBeneath) {
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == platform::ColorScheme::dark ? "dark" : "light");
        const QPalette palette = schemePalette(scheme, platform::SystemAppearance::kDefaultAccent);
        const Rgba edge = rgbaComponents(menuFrameColor(scheme));
        // What a component's edge needs (WCAG 2, non-text contrast): against the menu's own
        // background, the windows' and the darkest or lightest surface of the scheme.
        for (const QColor& beside : {palette.color(QPalette::Window), palette.color(QPalette::Base),
                                     toQColor(legibilityBackdrop(scheme), {})}) {
            EXPECT_GE(contrastRatio(edge, {beside.redF(), beside.greenF(), beside.blueF(), 1}), 3.0)
                << beside.name().toStdString();
        }

        FramedMenu menu;
        menu.setPalette(palette);
        menu.addAction("Hold");
        // An entry that draws itself, edge to edge, as the settings' drop-downs do.
        auto* drawn = new QWidgetAction(&menu);
        auto* entry = new QLabel("Tap");
        entry->setAutoFillBackground(true);
        drawn->setDefaultWidget(entry);
        menu.addAction(drawn);
        EXPECT_EQ(menu.scheme(), scheme);
        menu.resize(menu.sizeHint());
        const QImage shot = menu.grab().toImage();
        const QColor expected = toQColor(menuFrameColor(scheme), {});
        for (const QPoint& corner : {QPoint(0, 0), QPoint(shot.width() - 1, shot.height() / 2),
                                     QPoint(shot.width() / 2, shot.height() - 1)})
            EXPECT_EQ(shot.pixelColor(corner).rgb(), expected.rgb()) << corner.x() << "," << corner.y();
    }
}
