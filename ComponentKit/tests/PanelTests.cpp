/*
 * Tests how each window style and introspector configures a simulated window: panel kinds,
 * one-shot plain-window setup, deferred transparency and dismissal when the application resigns
 * active. Each test drives a SimWindow directly or through an introspector's movedToWindow, then
 * reads back its attributes, role and the attributeChanges counter. The transparent view defers
 * its first configuration to a VirtualMainLoop turn, so these tests run the loop before checking
 * its effect. The last test attaches the modifiers to widgets and follows them through reparenting
 * via SimWindowLocator.
 */
#include "ComponentKit/Windows/SimWindows.h"
#include "ComponentKit/Windows/WindowModifiers.h"
#include "ComponentKit/Windows/WindowRestyle.h"
#include "Platform/VirtualMainLoop.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace componentkit;

namespace {

// Behaviour values are compared as whole numbers, which checks that initialisation replaces the
// earlier behaviour rather than OR-ing into it.
constexpr CollectionBehavior kAllSpaces = 0x111;
constexpr CollectionBehavior kFullScreenPrimary = 0x80;
constexpr StyleMask kTitledResizable = style_mask::titled | style_mask::resizable;

// A window with an empty style mask, used where a window must have no title-bar buttons.
WindowAttributes untitled() {
    WindowAttributes attributes;
    attributes.styleMask = 0;
    return attributes;
}

struct PanelCase {
    const char* name;
    void (*initialize)(Window&, StyleMask);
    StyleMask given;
    WindowRole role;
    StyleMask mask;
    CollectionBehavior behavior;
    bool floats;
    bool canBecomeMain;
};

}  // namespace

// A floating panel ORs nonactivatingPanel into whatever mask it is given, while a focusable panel
// keeps the mask unchanged. Both may become key, only the focusable one may become main, and
// becomesKeyOnlyIfNeeded is set exactly when the panel floats.
TEST(Panel, EachPanelKindSetsItsMaskBehaviourAndAnswers) {
    const PanelCase cases[] = {
        {"floating, empty mask", initializeFloatingPanel, 0, WindowRole::floatingPanel, style_mask::nonactivatingPanel,
         kAllSpaces, true, false},
        {"floating, titled", initializeFloatingPanel, kTitledResizable, WindowRole::floatingPanel,
         kTitledResizable | style_mask::nonactivatingPanel, kAllSpaces, true, false},
        {"focusable, empty mask", initializeFocusablePanel, 0, WindowRole::focusablePanel, 0, kFullScreenPrimary, false,
         true},
        {"focusable, titled", initializeFocusablePanel, kTitledResizable, WindowRole::focusablePanel, kTitledResizable,
         kFullScreenPrimary, false, true},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow window;
        window.setCollectionBehavior(0x4);  // replaced, not added to
        c.initialize(window, c.given);
        const WindowAttributes& a = window.attributes();
        EXPECT_EQ(a.role, c.role);
        EXPECT_EQ(a.styleMask, c.mask);
        EXPECT_EQ(a.collectionBehavior, c.behavior);
        EXPECT_EQ(a.isFloatingPanel, c.floats);
        EXPECT_EQ(a.becomesKeyOnlyIfNeeded, c.floats);
        EXPECT_TRUE(window.canBecomeKey());
        EXPECT_EQ(window.canBecomeMain(), c.canBecomeMain);
    }
}

TEST(Panel, WindowStyleChangesTheLiveWindowAndNeverUndoes) {
    SimWindow window({0, 0, 300, 200});
    const WindowAttributes plain = window.attributes();
    // The standard style on a fresh window makes no attribute change at all, and the counter of
    // changes stays at 0.
    applyWindowStyle(WindowStyle::standard, window);
    EXPECT_EQ(window.attributes(), plain);
    EXPECT_EQ(window.attributeChanges, 0);

    applyWindowStyle(WindowStyle::focusable, window);
    EXPECT_EQ(window.role(), WindowRole::focusablePanel);
    EXPECT_EQ(window.attributes().styleMask, plain.styleMask);  // no initialiser runs
    EXPECT_EQ(window.attributes().collectionBehavior, kFullScreenPrimary);

    applyWindowStyle(WindowStyle::floating, window);
    EXPECT_EQ(window.role(), WindowRole::floatingPanel);
    // Floating on top of focusable still starts from the original mask, adding only
    // nonactivatingPanel.
    EXPECT_EQ(window.attributes().styleMask, plain.styleMask | style_mask::nonactivatingPanel);
    EXPECT_EQ(window.attributes().collectionBehavior, kAllSpaces);
    EXPECT_FALSE(window.canBecomeMain());

    // A later style takes effect at the next move into a window, and standard keeps the float.
    WindowStyleIntrospector introspector(WindowStyle::floating);
    SimWindow other;
    // setStyle only records the new style, and it takes effect at the next movedToWindow. Standard
    // then leaves the earlier floating role and flag in place.
    introspector.movedToWindow(&other);
    introspector.setStyle(WindowStyle::standard);
    EXPECT_EQ(other.role(), WindowRole::floatingPanel);
    introspector.movedToWindow(&other);
    EXPECT_EQ(other.role(), WindowRole::floatingPanel);
    EXPECT_TRUE(other.attributes().isFloatingPanel);
}

TEST(Panel, PlainWindowConfiguresEachWindowOnceAndKeepsItsRoleAfterRemoval) {
    SimWindow first({0, 0, 400, 300}, untitled());
    const StyleMask mask = first.attributes().styleMask;
    first.setCollectionBehavior(0x2);
    {
        PlainWindowIntrospector introspector;
        // Called with no window, the introspector does nothing and remembers nothing.
        introspector.movedToWindow(nullptr);  // not attached yet: nothing to do
        introspector.movedToWindow(&first);
        const int changes = first.attributeChanges;
        EXPECT_EQ(first.role(), WindowRole::focusablePanel);
        EXPECT_FALSE(first.attributes().isOpaque);
        EXPECT_EQ(first.attributes().backgroundColor, Color::clear());
        EXPECT_TRUE(first.attributes().hasShadow);
        EXPECT_TRUE(first.attributes().isMovableByWindowBackground);
        // Only appearance and movability change here: the mask and the earlier behaviour 0x2 are
        // untouched.
        EXPECT_EQ(first.attributes().styleMask, mask);  // the mask and behaviour stay as they were
        EXPECT_EQ(first.attributes().collectionBehavior, 0x2u);

        // The user's later changes survive the view leaving and coming back.
        first.setMovableByWindowBackground(false);
        introspector.movedToWindow(nullptr);
        introspector.movedToWindow(&first);
        EXPECT_FALSE(first.attributes().isMovableByWindowBackground);
        // Coming back to the same window applies nothing, so the only new change is the user's own
        // write.
        EXPECT_EQ(first.attributeChanges, changes + 1);

        SimWindow second;
        introspector.movedToWindow(&second);
        EXPECT_EQ(second.role(), WindowRole::focusablePanel);
        // Only the last window is remembered, so returning to first after second configures it
        // again and resets movability.
        introspector.movedToWindow(&first);  // the remembered window is the last one
        EXPECT_TRUE(first.attributes().isMovableByWindowBackground);
    }
    // Destroying the introspector undoes nothing it applied.
    EXPECT_EQ(first.role(), WindowRole::focusablePanel);  // removal restores nothing
    EXPECT_FALSE(first.attributes().isOpaque);
}

TEST(Panel, PlainWindowConfiguresAWindowMadeWhereAReleasedOneWas) {
    PlainWindowIntrospector introspector;
    auto released = std::make_unique<SimWindow>();
    introspector.movedToWindow(released.get());
    // A window made after this release may occupy the same memory. The next move must still
    // configure it, so the introspector cannot rely on the address alone.
    released.reset();
    // The remembered window is gone, even if a new one reuses its memory.
    auto fresh = std::make_unique<SimWindow>();
    introspector.movedToWindow(fresh.get());
    EXPECT_EQ(fresh->role(), WindowRole::focusablePanel);
}

TEST(Panel, TransparentWindowConfiguresAfterOneTurnAndOnEveryUpdate) {
    platform::VirtualMainLoop loop;
    SimWindow window;
    SimWindow untitledWindow({0, 0, 200, 100}, untitled());
    TransparentWindowView view(loop);
    // Attaching changes nothing at once: opacity and the buttons stay as they were until the loop
    // takes a turn.
    view.movedToWindow(&window);
    EXPECT_TRUE(window.attributes().isOpaque);
    EXPECT_FALSE(window.isStandardButtonHidden(StandardButton::close));

    loop.runUntilIdle();
    EXPECT_FALSE(window.attributes().isOpaque);
    EXPECT_EQ(window.attributes().backgroundColor, Color::clear());
    EXPECT_TRUE(window.attributes().hasShadow);
    EXPECT_EQ(window.role(), WindowRole::window);  // its class is never changed
    for (StandardButton button : {StandardButton::close, StandardButton::miniaturize, StandardButton::zoom}) {
        EXPECT_TRUE(window.isStandardButtonHidden(button));
    }

    // Anything shown again since is hidden again by the next update, which waits for nothing.
    window.setStandardButtonHidden(StandardButton::zoom, false);
    window.setHasShadow(false);
    view.update();
    EXPECT_TRUE(window.isStandardButtonHidden(StandardButton::zoom));
    EXPECT_TRUE(window.attributes().hasShadow);

    // A window without title-bar buttons has none to hide; a view without a window does nothing.
    view.movedToWindow(&untitledWindow);
    view.update();
    EXPECT_FALSE(untitledWindow.isStandardButtonHidden(StandardButton::close));
    EXPECT_FALSE(untitledWindow.attributes().isOpaque);
    view.movedToWindow(nullptr);
    view.update();
}

// Destroying the view before the loop runs cancels the pending configuration, so the window stays
// opaque.
TEST(Panel, TransparentWindowGoneBeforeItsTurnTouchesNothing) {
    platform::VirtualMainLoop loop;
    SimWindow window;
    {
        TransparentWindowView view(loop);
        view.movedToWindow(&window);
    }
    loop.runUntilIdle();
    EXPECT_TRUE(window.attributes().isOpaque);
}

TEST(Panel, DismissOnResignActiveCallsOncePerNoticeWhileTheViewLives) {
    SimApplication application;
    int dismissed = 0;
    {
        QWidget content;
        // The handler runs on every notice and is unregistered when the content widget is
        // destroyed, leaving the application with no observers.
        dismissOnResignActive(&content, application, [&] { ++dismissed; });
        application.resignActive();
        application.resignActive();
        EXPECT_EQ(dismissed, 2);
    }
    application.resignActive();
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(application.resignObserverCount(), 0u);
}

TEST(Panel, ModifiersFollowTheWidgetIntoItsTopLevelWindow) {
    platform::VirtualMainLoop loop;
    // The locator hands out one simulated window per top-level widget, so each modifier acts on
    // its widget's current top-level window.
    componentkit::testing::SimWindowLocator windows;
    QWidget first;
    QWidget second;
    auto* content = new QWidget(&first);
    plainWindow(content, windows);
    auto* transparent = new QWidget(&first);
    transparentWindow(transparent, windows, loop);
    EXPECT_EQ(windows.simFor(&first).role(), WindowRole::focusablePanel);
    EXPECT_TRUE(windows.simFor(&first).attributes().isMovableByWindowBackground);

    content->setParent(&second);
    EXPECT_EQ(windows.simFor(&second).role(), WindowRole::focusablePanel);
    // Once it is itself top-level, the detached widget gets no window of its own.
    content->setParent(nullptr);  // taken out, it restyles nothing, not even itself
    EXPECT_FALSE(windows.hasWindow(content));
    content->setParent(&second);

    // The transparent modifier, like the view, hides the buttons only after a loop turn.
    EXPECT_FALSE(windows.simFor(&first).isStandardButtonHidden(StandardButton::close));
    loop.runUntilIdle();
    EXPECT_TRUE(windows.simFor(&first).isStandardButtonHidden(StandardButton::close));

    auto* floating = new QWidget(&second);
    windowStyle(floating, WindowStyle::floating, windows);
    EXPECT_EQ(windows.simFor(&second).role(), WindowRole::floatingPanel);
}
