/*
 * Tests the Qt host adapters. QtSystemAppearance reads the accent colour and scheme from the
 * application palette and notifies observers. frameClockFor resolves the shared Qt clock unless a
 * subtree's environment names another one.
 */
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/QtSystemAppearance.h"
#include "ComponentKit/Environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

using namespace componentkit;

TEST(QtSystemAppearance, FollowsTheApplicationPalette) {
    // The application palette is global state, so the test keeps the original to restore before it
    // ends.
    const QPalette original = QApplication::palette();
    QtSystemAppearance appearance;
    int told = 0;
    appearance.addObserver([&told] { ++told; });

    QPalette dark(QColor(30, 30, 30));
    dark.setColor(QPalette::Highlight, QColor(255, 0, 0));
    QApplication::setPalette(dark);
    EXPECT_EQ(appearance.accentColor(), (platform::RgbColor{1, 0, 0}));
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    EXPECT_EQ(appearance.colorScheme(), platform::ColorScheme::dark);
#endif
    EXPECT_GE(told, 1);

    QApplication::setPalette(original);
    appearance.reload();
    int settled = told;
    // Once a reload has settled the restored palette, another reload with nothing changed must
    // notify no observer.
    appearance.reload();
    EXPECT_EQ(told, settled);
}

TEST(QtFrameClock, SubtreesUseTheClockWrittenAboveThem) {
    QWidget root;
    auto* child = new QWidget(&root);
    EXPECT_EQ(&frameClockFor(child), &QtFrameClock::shared());
    ManualFrameClock manual;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&manual));
    EXPECT_EQ(&frameClockFor(child), &manual);
}
