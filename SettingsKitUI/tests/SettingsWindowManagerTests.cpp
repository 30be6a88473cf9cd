/*
 * Tests for SettingsWindowManager, which opens one settings window at a time from a configuration
 * and a page builder. Through the fixture it runs on a real Qt window system, a virtual main loop
 * and in-memory defaults. The tests cover reusing an open window and forgetting it after a close
 * or hide, so that the next show builds fresh. They also cover restoring a frame saved in
 * defaults, with centring as the fallback, and the strict text format of SavedWindowFrame.
 */
#include "ComponentKit/Windows/QtWindowSystem.h"
#include "Platform/Defaults.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKit/InMemoryStorage.h"
#include "SettingsKit/SettingsContainer.h"
#include "SettingsKitUI/SettingsWindowManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <string>
#include <vector>

using namespace settingskitui;
using settingskit::BasicSettingsSection;
using settingskit::SettingsSection;

namespace {

// Has a single "general" section, and the title and initial size given to the constructor, so
// tests can tell which configuration a window was built from.
class TitledConfiguration final : public settingskit::SettingsConfiguration {
public:
    TitledConfiguration(std::string title, settingskit::WindowSize size) : title_(std::move(title)), size_(size) {}
    settingskit::SettingsSectionList sections() const override {
        return {std::make_shared<BasicSettingsSection>("general", "General", "gearshape")};
    }
    std::string windowTitle() const override { return title_; }
    settingskit::WindowSize initialWindowSize() const override { return size_; }

private:
    std::string title_;
    settingskit::WindowSize size_;
};

struct ManagerFixture {
    platform::VirtualMainLoop loop;
    componentkit::QtWindowSystem windows;
    platform::MemoryDefaults defaults;
    // The manager is built from the members declared above it, which are initialised first.
    SettingsWindowManager manager{{windows, loop, defaults}};
    int built = 0;

    void show(const std::string& title, settingskit::WindowSize size = {400, 300}) {
        // The builder counts its calls, so tests can tell whether content was built again.
        manager.showSettings(std::make_shared<TitledConfiguration>(title, size), [this](const SettingsSection&) {
            ++built;
            return new QWidget;
        });
        // Lets Qt handle the show and geometry events before the test reads the window.
        QCoreApplication::processEvents();
    }
    // Lets Qt finish what a close posted.
    static void settle() {
        QCoreApplication::processEvents();
        // A widget scheduled for deletion through deleteLater is destroyed only when its
        // DeferredDelete event is delivered, so this send is what lets a QPointer to the closed
        // window go null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Centred on the screen, give or take the decorations that appear only once the window is
    // shown.
    static bool isCentred(const QWidget* window) {
        const QPoint offset = window->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        return std::abs(offset.x()) <= 4 && std::abs(offset.y()) <= 4;
    }
};

}  // namespace

TEST(SettingsWindowManager, ShowingTwiceGivesOneWindowThatKeepsItsFirstConfiguration) {
    ManagerFixture f;
    EXPECT_FALSE(f.manager.isSettingsVisible());
    f.show("First", {400, 300});
    QPointer<QWidget> window = f.manager.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(f.manager.isSettingsVisible());
    EXPECT_EQ(window->windowTitle(), "First");
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_TRUE(f.isCentred(window)) << "with no saved frame, the window is centred";
    // The settings window has no minimize button.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // A second show while the window is open keeps the window, its first title and size, and its
    // content; the builder runs just once.
    f.show("Second", {600, 420});
    EXPECT_EQ(f.manager.settingsWindow(), window.data());
    EXPECT_EQ(window->windowTitle(), "First");
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(f.built, 1);
    EXPECT_EQ(QApplication::topLevelWidgets().count(window.data()), 1);
}

TEST(SettingsWindowManager, ClosingForgetsTheWindowAndTheNextShowBuildsANewOne) {
    struct Case {
        const char* name;
        std::function<void(ManagerFixture&)> close;
    };
    const Case cases[] = {
        {"the user closes it", [](ManagerFixture& f) { f.manager.settingsWindow()->close(); }},
        {"hideSettings", [](ManagerFixture& f) { f.manager.hideSettings(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerFixture f;
        // hideSettings without an open window must do nothing and must not crash.
        f.manager.hideSettings();  // harmless without a window
        f.show("First");
        QPointer<QWidget> first = f.manager.settingsWindow();
        c.close(f);
        EXPECT_EQ(f.manager.settingsWindow(), nullptr);
        EXPECT_EQ(f.manager.settingsView(), nullptr);
        EXPECT_FALSE(f.manager.isSettingsVisible());
        f.settle();
        // Only after settle() has been called is the closed window actually destroyed.
        EXPECT_TRUE(first.isNull()) << "the closed window is released";

        f.show("Second", {500, 320});
        ASSERT_NE(f.manager.settingsWindow(), nullptr);
        EXPECT_EQ(f.manager.settingsWindow()->windowTitle(), "Second") << "the new configuration applies";
        EXPECT_EQ(f.built, 2) << "fresh content";
    }
}

TEST(SettingsWindowManager, ASavedFrameWinsOverCentring) {
    ManagerFixture f;
    f.show("Settings");
    QWidget* window = f.manager.settingsWindow();
    window->setGeometry(QRect(30, 40, 520, 360));
    QCoreApplication::processEvents();
    f.manager.hideSettings();
    f.settle();
    // Hiding stores the window's frame in defaults under the key for "SettingsWindow", and the
    // next show restores it exactly.
    const auto saved = f.defaults.string(SettingsWindowManager::frameDefaultsKey("SettingsWindow"));
    ASSERT_TRUE(saved);

    f.show("Settings");
    EXPECT_EQ(f.manager.settingsWindow()->geometry(), QRect(30, 40, 520, 360));

    // A frame that does not parse is ignored.
    f.manager.hideSettings();
    f.settle();
    // "nan" fails parsing, so the stored frame is ignored and the window is centred again.
    f.defaults.set(SettingsWindowManager::frameDefaultsKey("SettingsWindow"), std::string("10 20 nan 300"));
    f.show("Settings");
    EXPECT_TRUE(f.isCentred(f.manager.settingsWindow()));
}

TEST(SettingsWindowManager, SectionsAloneOpenAnEightHundredByFiveHundredSettingsWindow) {
    ManagerFixture f;
    settingskit::BaseSettingsContainer container(std::make_shared<settingskit::InMemoryStorage>(f.loop), nullptr);
    // A container alone gives the default title, size 800×500 and corner radius 12. It has no
    // sections, so the view has no content.
    f.manager.showSettings(container, {});
    QWidget* window = f.manager.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_EQ(window->size(), QSize(800, 500));
    EXPECT_EQ(f.manager.settingsView()->configuration().windowCornerRadius(), 12);
    EXPECT_EQ(f.manager.settingsView()->content(), nullptr) << "no sections, nothing shown";
}

TEST(SavedWindowFrame, ParsesOnlyFourFiniteNumbersWithAPositiveSize) {
    struct Case {
        const char* text;
        std::optional<SavedWindowFrame> frame;
    };
    // A valid frame is exactly four finite numbers with positive width and height. Negative or
    // fractional x and y are accepted; too few or too many numbers, a zero or negative size, inf,
    // non-numbers and the empty string are not.
    const Case cases[] = {
        {"10 20 640 480", SavedWindowFrame{10, 20, 640, 480}},
        {"-5.5 0 100 50", SavedWindowFrame{-5.5, 0, 100, 50}},
        {"10 20 640", std::nullopt},
        {"10 20 640 480 1", std::nullopt},
        {"10 20 0 480", std::nullopt},
        {"10 20 -640 480", std::nullopt},
        {"10 20 inf 480", std::nullopt},
        {"x y w h", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SavedWindowFrame::parse(c.text), c.frame);
        // Round trip: text() of a parsed frame parses back to the same frame.
        if (c.frame) { EXPECT_EQ(SavedWindowFrame::parse(c.frame->text()), c.frame); }
    }
}
