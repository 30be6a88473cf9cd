/*
 * Renders a window of toast cards and status badges once for each colour scheme, writes each
 * render to a review image, and checks only that a readable image came out. Each pass builds its
 * own main loop, toast manager, manual frame clock and simulated appearance. The appearance, theme
 * and clock go onto the root before any badge or container is created under it. Animations are
 * turned off on the clock that the environment hands out.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Feedback/ControlStatusBadge.h"
#include "ComponentKit/Feedback/ToastContainer.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "Platform/SystemAppearance.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

using namespace componentkit;

// Toast cards of every style and a row of badges over a window background, for looking at.
TEST(Feedback, RenderForReviewInBothSchemes) {
    // Every object is declared inside the loop, so nothing from the dark pass carries over into
    // the light one.
    for (auto scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        platform::VirtualMainLoop loop;
        ToastManager toasts(loop);
        ManualFrameClock clock;
        clock.setAnimationsEnabled(false);
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        QWidget root;
        // Appearance, theme and frame clock are written onto the root before its children exist,
        // so every child reads them through the root.
        installSystemAppearance(&root, appearance);
        EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        root.setAutoFillBackground(true);
        // A solid backdrop that differs between the schemes, for judging the cards' and badges'
        // edges against.
        root.setPalette(QPalette(scheme == platform::ColorScheme::dark ? QColor(30, 30, 34) : QColor(236, 236, 238)));
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* badges = new QHBoxLayout;
        badges->setSpacing(8);
        badges->addWidget(new ControlStatusBadge("Granted", SemanticPalette::successGreen()));
        badges->addWidget(new ControlStatusBadge("Karabiner Detected", Color::systemOrange()));
        badges->addWidget(new ControlStatusBadge("Update", Color::accent(), "arrow.down.circle.fill"));
        badges->addWidget(new ControlStatusBadge("Failed", Color::systemRed(), "xmark.circle.fill"));
        badges->addStretch(1);
        layout->addLayout(badges);
        layout->addStretch(1);
        // The container is parented to the root and bound to the manager before any toast is
        // posted through that manager.
        new ToastContainer(&root, toasts);
        // One toast of each style. The warning carries long text, and the error also gets a
        // callable that does nothing.
        toasts.show("Checking for updates", 10);
        toasts.success("Support info copied.", 3);
        toasts.warning("The profile was written, but two rules pointed at keys this keyboard lacks and were left out.",
                       4);
        toasts.error("Could not export profile.", 4, [] {});
        // The root gets a fixed size and is shown before rendering, so its layouts are active when
        // it is grabbed.
        root.resize(520, 420);
        root.show();
        const QString path =
            reviewImagePath(scheme == platform::ColorScheme::dark ? "feedback-dark" : "feedback-light");
        // ASSERT returns from the whole test, so a failed dark render also skips the light pass.
        ASSERT_TRUE(renderToPng(root, path));
        // Loading the file back shows that the written bytes decode as an image, not just that the
        // call reported success.
        EXPECT_FALSE(QImage(path).isNull());
    }
}
