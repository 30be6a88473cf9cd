/*
 * Drives real Button widgets with Qt events against a ManualFrameClock, so animation progress can
 * be read at chosen moments. targetLook is where the current state is heading, and presentedLook
 * is what the clock has reached so far. The clock, style, loading flag and motion tokens reach
 * buttons through EnvScope writes on a widget or an ancestor. ButtonBench sets up such a root with
 * the clock installed. The tests cover hover and press curves, disabling, loading, style
 * inheritance and switching, title handling and spinner frame requests. One test renders every
 * style in every state to PNG for review.
 */
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/BranchHost.h"
#include "ComponentKit/Buttons/AsyncButton.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace componentkit;
using Style = ComponentButtonStyle;

namespace {

// Buttons under a root that runs their animations on a hand-stepped clock.
struct ButtonBench {
    // Nothing animates until a test calls advance or runUntilIdle, which makes mid-animation
    // values repeatable.
    ManualFrameClock clock;
    QWidget root;

    ButtonBench() {
        // The cast gives the clock the base pointer type the frameClock key stores. Every button
        // added below the root inherits it.
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        // The layout is parented to root, which owns it, and add relies on root.layout() being set
        // here.
        new QVBoxLayout(&root);
    }

    // The button is parented to root, so root deletes it. Its style is written on the button
    // itself, not inherited from the root.
    Button* add(Style style, const QString& title = QStringLiteral("Save")) {
        auto* button = new Button(title, &root);
        EnvScope::on(button).write(env::buttonStyle, style);
        root.layout()->addWidget(button);
        return button;
    }
};

// Sends a synthetic Enter or Leave event synchronously. The point (1, 1) lies just inside the
// widget's top-left corner.
void hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

}  // namespace

TEST(Button, HoverSpringsWithTheInteractiveCurveAndPressEasesWithTheFastOne) {
    ButtonBench bench;
    Button* button = bench.add(Style::primary);

    // The target changes the moment the event arrives, while the presented value still has to
    // follow the clock.
    hover(button, true);
    EXPECT_EQ(button->targetLook().fillOpacity, 0.85);
    bench.clock.advance(0.1);
    double midway = button->presentedLook().fillOpacity;
    EXPECT_LT(midway, 1.0);
    EXPECT_GT(midway, 0.85);  // a 0.25 s spring is not there after 0.1 s
    // runUntilIdle runs frames until no animation is left, so the spring has landed.
    bench.clock.runUntilIdle();
    EXPECT_EQ(button->presentedLook().fillOpacity, 0.85);

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->state().pressed);
    bench.clock.advance(0.05);
    // Halfway through the press curve, the scale is still above its 0.97 target.
    EXPECT_GT(button->presentedLook().scale, 0.97);
    bench.clock.advance(0.05);  // the 0.1 s ease-out has arrived
    EXPECT_EQ(button->presentedLook().scale, 0.97);
    EXPECT_EQ(button->presentedLook().fillOpacity, 0.75);

    // The spy is created just before the release, so only the click from this press is counted.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    bench.clock.runUntilIdle();
    // The pointer never left, so the settled look is the hovered one with the press scale back at
    // 1.
    EXPECT_EQ(button->presentedLook(), button->targetLook());
    EXPECT_EQ(button->presentedLook().scale, 1.0);
}

TEST(Button, DisablingChangesTheOpacityAtOnceExceptOnLinksAndScaleButtons) {
    ButtonBench bench;
    Button* filled = bench.add(Style::destructive);
    Button* cosmetic = bench.add(Style::cosmetic);
    Button* link = bench.add(Style::link);
    Button* scale = bench.add(Style::scale);
    // Disabling the root disables every child widget, so all four buttons see enabled false at
    // once.
    bench.root.setEnabled(false);

    EXPECT_EQ(filled->presentedLook().opacity, 0.5);
    // For cosmetic, the outer 0.5 multiplies the inner content opacity of 0.72, giving 0.36
    // overall.
    EXPECT_EQ(cosmetic->presentedLook().opacity * cosmetic->presentedLook().contentOpacity, 0.36);
    EXPECT_EQ(link->targetLook().opacity, 0.4);
    // Link and scale fade their outer opacity on the fast curve, so before the clock moves they
    // still sit above the disabled target.
    EXPECT_GT(link->presentedLook().opacity, 0.4);
    EXPECT_GT(scale->presentedLook().opacity, 0.5);
    // 0.1 s of clock time is enough for the fast fade to land on both.
    bench.clock.advance(0.1);
    EXPECT_EQ(link->presentedLook().opacity, 0.4);
    EXPECT_EQ(scale->presentedLook().opacity, 0.5);

    // A hover report still reaches a disabled button; a click does not.
    hover(scale, true);
    // The look table gives a hovered disabled scale button 1.02, so the hover was recorded despite
    // disabling.
    bench.clock.runUntilIdle();
    EXPECT_EQ(scale->presentedLook().scale, 1.02);
    QSignalSpy clicked(filled, &QAbstractButton::clicked);
    // A disabled QAbstractButton emits no clicked signal for a mouse click.
    QTest::mouseClick(filled, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(Button, LoadingHidesTheLabelInItsRoomShowsTheSpinnerAndTakesNoClicks) {
    ButtonBench bench;
    Button* filled = bench.add(Style::secondary, QStringLiteral("Check for Updates"));
    Button* link = bench.add(Style::link, QStringLiteral("Learn more"));
    // Sizes are taken before loading starts, to show that hiding the label keeps its room.
    const QSize filledSize = filled->sizeHint();
    const QSize linkSize = link->sizeHint();
    QSignalSpy filledClicks(filled, &QAbstractButton::clicked);
    QSignalSpy linkClicks(link, &QAbstractButton::clicked);

    // Written on the root, the loading flag reaches both buttons.
    EnvScope::on(&bench.root).write(env::isButtonLoading, true);
    EXPECT_TRUE(filled->state().loading);
    EXPECT_EQ(filled->presentedLook().labelOpacity, 0);
    EXPECT_EQ(filled->presentedLook().spinnerScale, 0.6);
    EXPECT_EQ(filled->sizeHint(), filledSize);
    EXPECT_FALSE(filled->acceptsClicks());
    QTest::mouseClick(filled, Qt::LeftButton);
    // The keyboard path is refused too, not only the mouse.
    QTest::keyClick(filled, Qt::Key_Space);
    EXPECT_EQ(filledClicks.count(), 0);

    // The link look has no loading state.
    EXPECT_EQ(link->presentedLook().labelOpacity, 1);
    EXPECT_EQ(link->sizeHint(), linkSize);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(linkClicks.count(), 1);

    // A press that began before loading ends without a click.
    EnvScope::on(&bench.root).write(env::isButtonLoading, false);
    QTest::mousePress(filled, Qt::LeftButton);
    EnvScope::on(&bench.root).write(env::isButtonLoading, true);
    // The release comes after loading started, so it emits no click and clears the pressed state.
    QTest::mouseRelease(filled, Qt::LeftButton);
    EXPECT_EQ(filledClicks.count(), 0);
    EXPECT_FALSE(filled->state().pressed);

    // Ending loading restores the label, drops the spinner and accepts clicks again.
    EnvScope::on(&bench.root).write(env::isButtonLoading, false);
    EXPECT_EQ(filled->presentedLook().labelOpacity, 1);
    EXPECT_EQ(filled->presentedLook().spinnerScale, std::nullopt);
    QTest::mouseClick(filled, Qt::LeftButton);
    EXPECT_EQ(filledClicks.count(), 1);
}

TEST(Button, EveryButtonBelowAChoiceTakesItsLook) {
    ManualFrameClock clock;
    for (Style style : {Style::primary, Style::secondary, Style::cosmetic, Style::destructive, Style::link,
                        Style::scale}) {
        SCOPED_TRACE(nameOf(style));
        QWidget container;
        EnvScope::on(&container).write(env::frameClock, static_cast<FrameClock*>(&clock));
        // append with writes::buttonStyle is used here instead of write. It must still reach a
        // direct child and a grandchild under a plain QWidget.
        EnvScope::on(&container).append(writes::buttonStyle(style));
        auto* direct = new Button(QStringLiteral("One"), &container);
        auto* row = new QWidget(&container);
        auto* nested = new Button(QStringLiteral("Two"), row);
        for (Button* button : {direct, nested}) {
            EXPECT_EQ(button->buttonStyle(), style);
            // The widget's target at rest must equal the pure look for its style with default
            // tokens.
            EXPECT_EQ(button->targetLook(), buttonLook(style, ButtonTokens{}, {}));
        }
    }
    QWidget bare;
    // With no style in the environment, a button falls back to secondary.
    EXPECT_EQ(Button(QStringLiteral("Plain"), &bare).buttonStyle(), Style::secondary);
}

TEST(Button, SwitchingTheLookStartsTheHoverOver) {
    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    // The factory builds fresh content holding one Button each time the host rebuilds its branch.
    auto* host = new BranchHost([](int) {
        auto* content = new QWidget;
        new Button(QStringLiteral("Apply"), content);
        return content;
    }, &root);
    // The button is looked up again on each call, because a rebuild replaces the host's content.
    auto button = [host] { return host->content()->findChild<Button*>(); };

    selectButtonStyle(*host, Style::secondary);
    Button* first = button();
    hover(first, true);
    EXPECT_TRUE(first->state().hovered);
    // Selecting the style already shown does not rebuild, so the same button keeps its hover.
    selectButtonStyle(*host, Style::secondary);
    EXPECT_EQ(button(), first);
    EXPECT_TRUE(first->state().hovered);

    // A different style builds a new button at rest, with no hover and a fill opacity of 1.
    selectButtonStyle(*host, Style::primary);
    EXPECT_NE(button(), first);
    EXPECT_EQ(button()->buttonStyle(), Style::primary);
    EXPECT_FALSE(button()->state().hovered);
    EXPECT_EQ(button()->presentedLook().fillOpacity, 1.0);

    // The same holds for a look written straight onto a button, and what was moving lands.
    Button* kept = button();
    EnvScope::on(kept).write(env::buttonStyle, Style::cosmetic);
    hover(kept, true);
    // Mid-animation, the hover transition is still subscribed to the clock, as the assertion
    // requires.
    clock.advance(0.05);
    ASSERT_TRUE(clock.hasSubscribers());
    // Writing a new style on the button drops its hover, snaps the presented look to the target
    // and leaves the clock with no subscribers.
    EnvScope::on(kept).write(env::buttonStyle, Style::scale);
    EXPECT_FALSE(kept->state().hovered);
    EXPECT_EQ(kept->presentedLook(), kept->targetLook());
    EXPECT_FALSE(clock.hasSubscribers());
}

TEST(Button, TheTitleIsShownAsGiven) {
    // The ampersand and the markup are kept as plain text. No mnemonic shortcut is taken, and the
    // accessible name matches the title.
    Button button(QStringLiteral("&Save <b>now</b>"));
    EXPECT_EQ(button.title(), QStringLiteral("&Save <b>now</b>"));
    EXPECT_TRUE(button.shortcut().isEmpty());
    EXPECT_EQ(button.accessibleName(), button.title());
}

TEST(RenderToPng, SavesEveryLookInEveryStateForReview) {
    const Style styles[] = {Style::primary, Style::secondary, Style::destructive, Style::link, Style::cosmetic,
                            Style::scale};
    // Column 0 stays at rest. Each later column applies one condition in the switch below.
    const char* states[] = {"rest", "hovered", "pressed", "disabled", "loading", "running"};
    for (platform::ColorScheme scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        platform::VirtualMainLoop loop;
        ManualFrameClock clock;
        QWidget root;
        // The simulated appearance sets the scheme, so scheme-dependent colours resolve for dark
        // or light.
        installSystemAppearance(&root, appearance);
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        root.setAutoFillBackground(true);
        bool dark = scheme == platform::ColorScheme::dark;
        root.setPalette(QPalette(dark ? QColor(30, 30, 34) : QColor(246, 246, 248)));
        auto* grid = new QGridLayout(&root);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(10);
        // Headings go in row 0 and are shifted one column right to leave room for the style names.
        for (int column = 0; column < 6; ++column) {
            auto* heading = new QLabel(QString::fromLatin1(states[column]));
            heading->setStyleSheet(dark ? "color: #aaa" : "color: #555");
            grid->addWidget(heading, 0, column + 1);
        }
        int row = 1;
        for (Style style : styles) {
            auto* name = new QLabel(QString::fromLatin1(nameOf(style)));
            name->setStyleSheet(dark ? "color: #aaa" : "color: #555");
            grid->addWidget(name, row, 0);
            for (int column = 0; column < 6; ++column) {
                // The running column uses an AsyncButton whose action never calls its completion,
                // so nothing ends the run before the render.
                Button* button = column == 5
                    ? new AsyncButton(loop, QStringLiteral("Export Profile"), [](AsyncButton::Completion) {})
                    : new Button(QStringLiteral("Export Profile"));
                // The style is written on each button, so every cell in a row shows the same
                // style.
                EnvScope::on(button).write(env::buttonStyle, style);
                grid->addWidget(button, row, column + 1);
                switch (column) {
                    case 1: hover(button, true); break;
                    case 2: QTest::mousePress(button, Qt::LeftButton); break;
                    // This button is disabled directly rather than through an ancestor.
                    case 3: button->setEnabled(false); break;
                    case 4: EnvScope::on(button).write(env::isButtonLoading, true); break;
                    case 5: static_cast<AsyncButton*>(button)->tap(); break;
                }
            }
            ++row;
        }
        // Transitions are run to their end so the image shows settled looks.
        clock.runUntilIdle();

        // The file name carries the scheme, so the dark and light renders do not overwrite each
        // other.
        QString path = reviewImagePath(QStringLiteral("componentkit-buttons-%1").arg(dark ? "dark" : "light"));
        ASSERT_TRUE(renderToPng(root, path));
        // Loading the file back confirms the PNG can be decoded.
        EXPECT_FALSE(QImage(path).isNull());
    }
}

TEST(Button, TheSpinnerAsksForFramesOnlyWhileItIsOnScreen) {
    ButtonBench bench;
    Button* button = bench.add(Style::primary);
    EnvScope::on(button).write(env::isButtonLoading, true);
    // Loading alone does not subscribe the spinner; it must also be on screen.
    EXPECT_FALSE(bench.clock.hasSubscribers());  // not shown yet
    bench.root.show();
    EXPECT_TRUE(bench.clock.hasSubscribers());
    bench.root.hide();
    // Hiding drops the subscription. Turning loading off while shown does the same.
    EXPECT_FALSE(bench.clock.hasSubscribers());
    bench.root.show();
    EnvScope::on(button).write(env::isButtonLoading, false);
    EXPECT_FALSE(bench.clock.hasSubscribers());
}

TEST(Button, InstantCurvesChangeOnlyTheTimingNotTheValues) {
    ButtonBench bench;
    // Zero-length linear curves on the root reach the button through the environment before it is
    // added.
    EnvScope::on(&bench.root).write(env::motionFast, Animation::linear(0));
    EnvScope::on(&bench.root).write(env::motionInteractive, Animation::linear(0));
    Button* cosmetic = bench.add(Style::cosmetic);
    hover(cosmetic, true);
    // Values match the animated case: hover restores cosmetic content to 1, and a press gives
    // scale 0.97.
    EXPECT_EQ(cosmetic->presentedLook().contentOpacity, 1.0);
    QTest::mousePress(cosmetic, Qt::LeftButton);
    EXPECT_EQ(cosmetic->presentedLook().scale, 0.97);
    EXPECT_EQ(cosmetic->presentedLook(), cosmetic->targetLook());
    // With zero-length curves each change lands at once, so nothing subscribes to the clock.
    EXPECT_FALSE(bench.clock.hasSubscribers());
    QTest::mouseRelease(cosmetic, Qt::LeftButton);
}
