/*
 * Tests of the application shell, run against the model fixture with both windows registered on a
 * router as the application registers them. They check window sizes, placement and remembered
 * frames, and that windows close from the keyboard. They also check that sheets, dialogs, menus
 * and roots follow the simulated system appearance, and how the panel and settings open onboarding
 * and the input-access help. The rest cover the tray and window icons, the help page text and
 * layout, and quitting by the app or by SIGTERM stopping the remap engine.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/App/InputAccessHelp.h"
#include "Orvane/App/OrvaneApp.h"
#include "Orvane/App/BuildTree.h"
#include "Orvane/App/tests/AppShellFixture.h"
#include "Orvane/App/QuitSignals.h"
#include "Orvane/App/Scenes.h"
#include "Orvane/MenuBar/MenuBarPanel.h"
#include "Orvane/Settings/SettingsWindow.h"
#include "ComponentKit/tests/WindowTestSupport.h"
#include "ComponentKit/Windows/WindowResize.h"
#include "ComponentKit/SchemePalette.h"
#include "Orvane/Settings/AppExclusionSheet.h"
#include "Orvane/Onboarding/OnboardingFlow.h"
#include "Orvane/App/InputAccessHelp.h"
#include "ComponentKit/Buttons/Button.h"

#include <QLabel>
#include "Orvane/Application/tests/ModelFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <csignal>

using namespace orvane;


// Each id maps to at most one window, so a second open returns the same pointer and exactly one
// visible top-level window carries each name.
TEST_F(AppShellTest, RouterOpensOneWindowOfEachSceneAtItsSizes) {
    QWidget* settings = router.open("settings");
    QWidget* onboarding = router.open("onboarding");
    ASSERT_TRUE(settings);
    ASSERT_TRUE(onboarding);
    EXPECT_EQ(router.open("settings"), settings) << "a second open raises the same window";
    EXPECT_EQ(router.open("onboarding"), onboarding);
    EXPECT_EQ(topLevelWindowsNamed("settings"), 1);
    EXPECT_EQ(topLevelWindowsNamed("onboarding"), 1);

    EXPECT_EQ(settings->windowTitle(), "Orvane Settings");
    EXPECT_EQ(settings->size(), QSize(820, 600));
    EXPECT_EQ(settings->minimumSize(), QSize(760, 520));
    EXPECT_EQ(onboarding->windowTitle(), "Welcome to Orvane");
    EXPECT_EQ(onboarding->size(), QSize(800, 760));
    EXPECT_EQ(onboarding->minimumSize(), QSize(740, 660));
    EXPECT_EQ(onboarding->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // A resize below the scene's minimum is clamped by Qt: 100×100 becomes 740×660. An id never
    // registered, such as "about", opens nothing.
    onboarding->resize(100, 100);
    EXPECT_EQ(onboarding->size(), QSize(740, 660)) << "never smaller than its content";
    EXPECT_FALSE(router.open("about"));
}

// Escape and Ctrl+W close the settings window, onboarding and the help page, from wherever the
// focus is, unless what has the focus takes the key itself.
TEST_F(AppShellTest, EveryWindowClosesFromTheKeyboard) {
    // Each window is reopened for each key, since the previous key closed it and, with
    // delete-on-close, may have deleted it.
    for (const char* id : {"settings", "onboarding", "input-access"}) {
        for (QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
            SCOPED_TRACE(std::string(id) + " " + QKeySequence(key).toString().toStdString());
            QPointer<QWidget> window = router.open(id);
            ASSERT_TRUE(window);
            window->activateWindow();
            QApplication::processEvents();
            // The key goes to whatever holds focus inside the window, so it reaches the window's
            // close filter only after passing through the content; the window itself is used when
            // nothing has focus.
            QWidget* focus = window->focusWidget() ? window->focusWidget() : window.data();
            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
            QApplication::processEvents();
            // The QPointer is null once the window was deleted on close, so either a null or a
            // hidden window counts as closed.
            EXPECT_TRUE(!window || !window->isVisible());
        }
    }
    // A plain key never closes anything.
    QPointer<QWidget> settings = router.open("settings");
    // A plain W without Ctrl is not the close sequence, and the filter lets it pass.
    QTest::keyClick(settings, Qt::Key_W);
    EXPECT_TRUE(settings && settings->isVisible());
    router.dismiss("settings");
}

// Settings is frameless, centred on its first open, and reopened at the frame it had when it
// closed; onboarding is framed and does not remember its frame.
TEST_F(AppShellTest, SettingsWindowIsFramelessCentredFirstAndThenWhereTheUserLeftIt) {
    QWidget* settings = router.open("settings");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->windowFlags().testFlag(Qt::FramelessWindowHint)) << "one set of window buttons: its own";
    EXPECT_TRUE(settings->findChild<componentkit::WindowEdgeResizer*>()) << "resizable from its edges";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The centring arithmetic used when the window is created: on a 1920×1080 available area at
    // the origin, an 820×600 window lands at (550, 240).
    EXPECT_EQ(settings->pos(), QPoint(area.x() + std::max(0, (area.width() - settings->width()) / 2),
                                      area.y() + std::max(0, (area.height() - settings->height()) / 2)));
    EXPECT_FALSE(router.window("onboarding") && router.window("onboarding")->windowFlags().testFlag(Qt::FramelessWindowHint));

    // Closing through the router saves this frame; on reopening it wins over centring because its
    // centre is still on a screen.
    settings->setGeometry(QRect(QPoint(30, 40), QSize(780, 540)));
    router.dismiss("settings");
    QApplication::processEvents();
    QWidget* again = router.open("settings");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pos(), QPoint(30, 40)) << "the saved frame wins over centring";
    EXPECT_EQ(again->size(), QSize(780, 540));

    // The onboarding window is centred afresh each time.
    QWidget* onboarding = router.open("onboarding");
    ASSERT_TRUE(onboarding);
    const QPoint centred = onboarding->pos();
    onboarding->move(centred + QPoint(25, 25));
    router.dismiss("onboarding");
    QApplication::processEvents();
    // Onboarding keeps no frame, so moving it 25 pixels and reopening brings it back to the
    // centred position.
    EXPECT_EQ(router.open("onboarding")->pos(), centred);
}

// The window's pixels are grabbed, and a lightness under 90 at a chosen point counts as dark.
TEST_F(AppShellTest, SheetsDialogsMenusAndTheHelpPageFollowTheScheme) {
    componentkit::WindowSchemeFollower follower(appearance);
    appearance.setColorScheme(platform::ColorScheme::dark);
    QWidget* settings = router.open("settings");
    ASSERT_TRUE(settings);
    auto darkAt = [](QWidget& window, QPoint at) {
        QImage shot = window.grab().toImage();
        return shot.pixelColor(at).lightness() < 90;
    };

    // The exclusion sheet is parented to the window, above the content's own environment.
    auto* sheet = new settings::AppExclusionSheet("Shift Holds", {}, [](const std::vector<std::string>&) {}, workspace,
                                                  loop, settings);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    QApplication::processEvents();
    EXPECT_EQ(componentkit::Environment::read(sheet, componentkit::env::colorScheme), platform::ColorScheme::dark);
    EXPECT_TRUE(darkAt(*sheet, QPoint(4, sheet->height() / 2)));
    sheet->close();

    QFileDialog files(settings, "Export Profile");
    // A Qt-drawn dialog is forced so that its pixels can be grabbed and tested.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    QApplication::processEvents();
    EXPECT_TRUE(darkAt(files, QPoint(2, 2)));
    files.close();

    QMenu menu(settings);
    menu.addAction("Layer");
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_LT(menu.palette().color(QPalette::Window).lightness(), 90);
    EXPECT_GT(menu.palette().color(QPalette::WindowText).lightness(), 180);

    QWidget* help = router.open("input-access");
    ASSERT_TRUE(help);
    QApplication::processEvents();
    EXPECT_TRUE(darkAt(*help, QPoint(3, help->height() - 3)));

    // The palette of a menu that is already open changes with the scheme: its window colour rises
    // above lightness 200 after the switch to light.
    appearance.setColorScheme(platform::ColorScheme::light);
    EXPECT_GT(menu.palette().color(QPalette::Window).lightness(), 200) << "an open menu follows a change too";
    menu.close();
}

// After a dismiss the router keeps no window for the id. openOnboarding then starts a new session
// and builds a new window at the default 800×760 rather than restoring anything.
TEST_F(AppShellTest, DismissedWindowIsMadeAfreshWithTheSameModel) {
    router.open("onboarding");
    router.dismiss("onboarding");
    QApplication::processEvents();
    EXPECT_FALSE(router.window("onboarding"));
    auto session = model->onboardingSessionID().get();
    scenes::openOnboarding(*model, router);
    EXPECT_NE(model->onboardingSessionID().get(), session) << "reopening starts a fresh session";
    ASSERT_TRUE(router.window("onboarding"));
    EXPECT_EQ(router.window("onboarding")->size(), QSize(800, 760));
}

// Permissions are granted and the engine synced first, so that quitting has a running engine to
// stop.
TEST_F(AppShellTest, ApplicationIsNeverInvisibleAndQuittingStopsTheEngine) {
    grantPermissions();
    model->permissionManager().refresh();
    model->syncEngineState();
    ASSERT_TRUE(model->remapEngine().isRunning());
    {
        OrvaneApp app(*model, appearance, settingsHost());
        // With a tray the panel hangs off the tray icon; without one the panel opens as its own
        // window titled "Orvane", so the application always has something on screen.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            EXPECT_TRUE(app.usesTray());
        } else {
            EXPECT_FALSE(app.usesTray());
            EXPECT_TRUE(app.panel().isVisible()) << "without a tray the panel opens as a window";
            EXPECT_EQ(app.panel().windowTitle(), "Orvane");
        }
        // The asterisk tile is every window's icon and the welcome page's.
        const QIcon icon = QApplication::windowIcon();
        // The application icon yields a pixmap of the requested width at each common size from 16
        // to 256.
        for (int size : {16, 32, 48, 64, 128, 256}) {
            EXPECT_EQ(icon.pixmap(QSize(size, size)).width(), size) << size;
        }
        QWidget* settings = router.open("settings");
        ASSERT_TRUE(settings);
        // The settings window's icon has the same cache key as the application icon, so it is the
        // same icon and not a copy drawn again.
        EXPECT_EQ(settings->windowIcon().cacheKey(), icon.cacheKey());
        const QImage tile = onboarding::applicationIcon().pixmap(QSize(72, 72)).toImage();
        ASSERT_EQ(tile.width(), 72);
        // At 72 pixels, a point near the left edge is dark and the centre is bright.
        EXPECT_LT(tile.pixelColor(10, 36).lightness(), 60) << "the dark tile";
        EXPECT_GT(tile.pixelColor(36, 36).lightness(), 200) << "the white asterisk at its centre";
        app.quit();
    }
    // Leaving the scope destroys the app after quit(); the engine is stopped both in the remap
    // engine and in the model's observable state.
    EXPECT_FALSE(model->remapEngine().isRunning());
    EXPECT_FALSE(model->engineRunning().get());
}

TEST_F(AppShellTest, ShowingThePanelReReadsPermissionsAndSyncs) {
    // The engine is not running before the panel is shown; showing the panel re-reads the newly
    // granted permissions and syncs, and the engine then starts.
    auto panel = scenes::makeMenuBarPanel(*model, router, appearance, [] {});
    ASSERT_FALSE(model->remapEngine().isRunning());
    grantPermissions();
    panel->show();
    EXPECT_TRUE(model->permissionManager().hasAccessibility().get());
    EXPECT_TRUE(model->remapEngine().isRunning());
}

TEST_F(AppShellTest, EverySceneRootFollowsTheSystemAppearance) {
    auto panel = scenes::makeMenuBarPanel(*model, router, appearance, [] {});
    QWidget* settings = router.open("settings");
    ASSERT_TRUE(settings);
    // A widget added under the content after the window opened still reads the values written on
    // the root.
    QWidget* inside = new QWidget(settings->findChild<QWidget*>());
    appearance.setColorScheme(platform::ColorScheme::dark);
    appearance.setAccentColor({1, 0, 0});
    for (QWidget* widget : {inside, panel.get()}) {
        EXPECT_EQ(componentkit::Environment::read(widget, componentkit::env::colorScheme), platform::ColorScheme::dark);
        EXPECT_EQ(componentkit::Environment::read(widget, componentkit::env::accentColor), (platform::RgbColor{1, 0, 0}));
    }
    // A later scheme change reaches the same widget as well.
    appearance.setColorScheme(platform::ColorScheme::light);
    EXPECT_EQ(componentkit::Environment::read(inside, componentkit::env::colorScheme), platform::ColorScheme::light);
}

TEST_F(AppShellTest, ThePanelOpensOnboardingAfreshAndTheInputAccessHelp) {
    auto panel = scenes::makeMenuBarPanel(*model, router, appearance, [] {});
    auto* menu = dynamic_cast<menubar::MenuBarPanel*>(panel.get());
    ASSERT_TRUE(menu);
    // Finds a panel action row by its exact title, or returns null when none matches.
    auto rowTitled = [menu](const std::string& title) -> menubar::MenuBarButtonRow* {
        for (QWidget* row : menu->actionRows()) {
            auto* button = dynamic_cast<menubar::MenuBarButtonRow*>(row);
            if (button && button->title() == title) return button;
        }
        return nullptr;
    };
    platform::Uuid before = model->onboardingSessionID().get();
    platform::Uuid seenWhenOpened;
    // The observer runs when the session id changes and checks that no onboarding window exists
    // yet, which proves the session is replaced before the window is built.
    auto subscription = model->onboardingSessionID().observe([&](const platform::Uuid& id) {
        EXPECT_FALSE(router.window("onboarding")) << "the session changes before the window opens";
        seenWhenOpened = id;
    });
    rowTitled("Onboarding")->click();
    EXPECT_NE(model->onboardingSessionID().get(), before);
    EXPECT_EQ(seenWhenOpened, model->onboardingSessionID().get());
    EXPECT_TRUE(router.window("onboarding"));

    ASSERT_TRUE(rowTitled("How to Grant Input Monitoring"));
    rowTitled("How to Grant Input Monitoring")->click();
    QWidget* help = router.window("input-access");
    ASSERT_TRUE(help);
    auto* commands = help->findChild<QLabel*>("inputAccessCommands");
    ASSERT_TRUE(commands);
    // The help page's command is shown in plain text, exactly as the constant holds it.
    EXPECT_EQ(commands->text().toStdString(), kInputServiceCommand);
    EXPECT_EQ(commands->textFormat(), Qt::PlainText);
    auto* missing = help->findChild<QLabel*>("inputAccessMissing");
    ASSERT_TRUE(missing) << "a permission is missing in this fixture";
    // The missing-permission line is the same sentence inputAccessMissingText gives for the
    // fixture's current permissions and build location.
    EXPECT_EQ(missing->text().toStdString(),
              inputAccessMissingText(model->permissionManager().hasAccessibility().get(),
                                     model->permissionManager().hasInputMonitoring().get(), !buildTreeProgram().empty()));
}

// One plain sentence: the permission that is missing, and what to do about it. Without
// Accessibility nothing else can be granted, so that is the one named.
TEST(InputAccessHelpText, SaysInOneSentenceWhatIsMissingAndWhatToDo) {
    struct Case {
        bool accessibility;
        bool inputMonitoring;
        const char* names;
        const char* todo;
    };
    // Without Accessibility, the text names only Accessibility whatever Input Monitoring is; with
    // Accessibility alone, it names Input Monitoring.
    for (const auto& c : {Case{false, false, "Accessibility is missing", "turn it on with the command under \"With Orvane installed\""},
                          Case{false, true, "Accessibility is missing", "turn it on with the command under \"With Orvane installed\""},
                          Case{true, false, "Input Monitoring is missing", "plug one in"}}) {
        auto text = inputAccessMissingText(c.accessibility, c.inputMonitoring);
        SCOPED_TRACE(text);
        // rfind from position 0 returns 0 only when the text starts with the expected words.
        EXPECT_EQ(text.rfind(c.names, 0), 0u);
        EXPECT_NE(text.find(c.todo), std::string::npos);
        EXPECT_TRUE(text.ends_with('.'));
        // No ". " inside the text and no line break means a single sentence ending in its one full
        // stop.
        EXPECT_EQ(text.find(". "), std::string::npos) << "one sentence";
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    // With both permissions granted there is nothing to say, and the text is empty.
    EXPECT_TRUE(inputAccessMissingText(true, true).empty());
    // Run from a build folder, the block that works there is the one named.
    auto fromBuild = inputAccessMissingText(false, false, true);
    EXPECT_NE(fromBuild.find("\"Without the service (this build)\""), std::string::npos) << fromBuild;
    EXPECT_EQ(fromBuild.find("With Orvane installed"), std::string::npos) << fromBuild;
}

// A bare router with a centred scene and no default size, so the window takes the help content's
// own height for its width, and every label must fit.
TEST(InputAccessHelp, TheWindowFitsItsTextAndShowsEachCommandWholeWithACopyButton) {
    struct RecordingClipboard final : settings::Clipboard {
        bool setText(const std::string& text) override {
            texts.push_back(text);
            return true;
        }
        std::vector<std::string> texts;
    } clipboard;
    WindowRouter router;
    SceneDescription help;
    help.centred = true;
    help.makeContent = [&clipboard] { return makeInputAccessHelp(clipboard); };
    router.registerScene(kInputAccessHelpId, std::move(help));
    QWidget* window = router.open(kInputAccessHelpId);
    ASSERT_TRUE(window);
    QApplication::processEvents();

    for (QLabel* label : window->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_FALSE(label->text().contains("Orvane's folder"));
        // A wrapping label must be at least as tall as its text needs at its width. A command
        // label does not wrap, so it must be at least as wide and tall as its size hint, and no
        // label may reach past the window's bottom edge.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no text cut short";
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width()) << "a command is never cut or broken";
            EXPECT_GE(label->height(), label->sizeHint().height());
        }
        EXPECT_LE(label->mapTo(window, QPoint(0, label->height())).y(), window->height());
    }
    auto shown = [](QWidget* page) {
        std::vector<std::string> commands;
        for (QLabel* label : page->findChildren<QLabel*>("inputAccessCommands")) commands.push_back(label->text().toStdString());
        return commands;
    };
    // An installed app has no checkout for the developers' commands to run in.
    EXPECT_EQ(shown(window), std::vector<std::string>{kInputServiceCommand});

    // The installed layout has exactly one copy button; it puts the service command on the
    // clipboard and then retitles itself "Copied".
    auto copyButtons = window->findChildren<componentkit::Button*>("copyCommands");
    ASSERT_EQ(copyButtons.size(), 1);
    copyButtons[0]->click();
    EXPECT_EQ(clipboard.texts, std::vector<std::string>{kInputServiceCommand});
    EXPECT_EQ(copyButtons[0]->title(), "Copied");
    router.dismiss(kInputAccessHelpId);

    // Built with the third argument true, as when run from a build folder, the page shows the
    // developers' commands after the service command, and the last copy button copies them.
    auto fromBuildTree = makeInputAccessHelp(clipboard, {}, true);
    EXPECT_EQ(shown(fromBuildTree.get()), (std::vector<std::string>{kInputServiceCommand, kDeveloperAccessCommands}));
    for (componentkit::Button* copy : fromBuildTree->findChildren<componentkit::Button*>("copyCommands")) copy->click();
    EXPECT_EQ(clipboard.texts.back(), kDeveloperAccessCommands);
}

// Its native window destroyed by another client (Qt still counts the page as shown): asked
// for again, the page comes back in a new one.
TEST_F(AppShellTest, TheHelpPageOpensAgainAfterItsWindowWasDestroyedFromOutside) {
    // A request for Accessibility while posting is not allowed opens the help page, which is how
    // the page is first opened here.
    model->permissionManager().requestAccessibility();
    QPointer<QWidget> help = router.window("input-access");
    ASSERT_TRUE(help);
    QApplication::processEvents();
    ASSERT_TRUE(help->windowHandle() && help->windowHandle()->isExposed());
    // Destroying the native window leaves Qt counting the widget as visible but not exposed, the
    // case the router's open handles by hiding it and giving it a new native window.
    help->windowHandle()->destroy();
    QApplication::processEvents();
    // Both permission paths reopen the page, and each pass destroys the new native window again so
    // that the next path meets the same case.
    for (auto open : {std::function<void()>([&] { model->permissionManager().requestAccessibility(); }),
                      std::function<void()>([&] { model->permissionManager().openAccessibilitySettings(); })}) {
        open();
        QApplication::processEvents();
        QWidget* again = router.window("input-access");
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->isVisible());
        ASSERT_TRUE(again->windowHandle());
        EXPECT_TRUE(again->windowHandle()->isExposed());
        again->windowHandle()->destroy();
    }
    router.dismiss("input-access");
}

TEST_F(AppShellTest, GrantAccessibilityShowsTheInputAccessHelpWhilePostingIsNotAllowed) {
    ASSERT_FALSE(router.window("input-access"));
    // What onboarding's "Grant Accessibility" calls.
    model->permissionManager().requestAccessibility();
    // Before permissions are granted, the help page opens in place of the system's prompt.
    EXPECT_TRUE(router.window("input-access")) << "the help page stands in for the system's prompt";
    router.dismiss("input-access");
    QApplication::processEvents();
    grantPermissions();
    model->permissionManager().requestAccessibility();
    // After permissions are granted the same call opens nothing.
    EXPECT_FALSE(router.window("input-access")) << "nothing to ask for once posting is allowed";
}

// The tray icon must stand out on white, light grey, black and dark grey panels.
TEST(AppShellTray, TheIconStandsOutOnLightAndDarkPanels) {
    QIcon icon = OrvaneApp::trayIcon();
    ASSERT_FALSE(icon.isNull());
    // When this environment variable names a folder, a strip of the four panels with the icon
    // painted on each is saved there at three times its size.
    if (const char* dir = std::getenv("ORVANE_REVIEW_DIR")) {
        QImage strip(4 * 40, 40, QImage::Format_ARGB32);
        QPainter painter(&strip);
        const QColor panels[] = {Qt::white, QColor(235, 235, 235), Qt::black, QColor(48, 48, 48)};
        for (int i = 0; i < 4; ++i) {
            painter.fillRect(i * 40, 0, 40, 40, panels[i]);
            icon.paint(&painter, QRect(i * 40 + 8, 8, 24, 24));
        }
        painter.end();
        strip.scaled(strip.size() * 3).save(QString::fromUtf8(dir) + "/tray-icon.png");
    }
    for (int size : {16, 22, 32}) {
        for (QColor panel : {QColor(Qt::white), QColor(235, 235, 235), QColor(Qt::black), QColor(48, 48, 48)}) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(panel);
            QPainter painter(&image);
            icon.paint(&painter, QRect(0, 0, size, size));
            painter.end();
            // Enough of the icon differs clearly from the panel behind it.
            int distinct = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    QColor pixel = image.pixelColor(x, y);
                    if (std::abs(pixel.lightness() - panel.lightness()) > 90) ++distinct;
                }
            }
            // For the count to pass, more than a fourteenth of the pixels must differ in lightness
            // from the panel by over 90: 18 at 16 pixels, 34 at 22 and 73 at 32.
            EXPECT_GT(distinct, size * size / 14) << "size " << size << " on " << panel.name().toStdString();
        }
    }
}

TEST_F(AppShellTest, TerminationSignalQuitsTheOrderlyWayOnTheMainLoop) {
    grantPermissions();
    model->permissionManager().refresh();
    model->syncEngineState();
    ASSERT_TRUE(model->remapEngine().isRunning());
    int quits = 0;
    {
        QuitSignals quitSignals([&] {
            ++quits;
            model->prepareForQuit();
        });
        ASSERT_TRUE(quitSignals.isInstalled());
        // The signal handler only wakes the main loop, so the quit callback has not run yet.
        std::raise(SIGTERM);
        EXPECT_EQ(quits, 0) << "the handler only wakes the loop";
        // The callback runs once on the loop, where prepareForQuit stops the engine.
        QApplication::processEvents();
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(model->remapEngine().isRunning());
    }
    // Once QuitSignals is destroyed, the SIGTERM handler is back to the default.
    struct sigaction restored {};
    ::sigaction(SIGTERM, nullptr, &restored);
    EXPECT_EQ(restored.sa_handler, SIG_DFL) << "the default comes back";
}

TEST_F(AppShellTest, SettingsSceneReReadsOnOpeningAndOpensOnboardingWithAFreshSession) {
    grantPermissions();
    // Opening the settings scene re-reads the permissions granted just before, and the window
    // starts on the "general" section.
    QWidget* window = router.open("settings");
    EXPECT_TRUE(model->permissionManager().hasAccessibility().get()) << "opening the window re-reads the permissions";
    ASSERT_TRUE(window);
    auto* root = window->findChild<settings::SettingsWindow*>();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->view()->selectedSectionID(), "general");
    const auto session = model->onboardingSessionID().get();
    std::optional<bool> openWhenSessionChanged;
    auto subscription = model->onboardingSessionID().observe(
        [&](const platform::Uuid&) { openWhenSessionChanged = router.window("onboarding") != nullptr; });
    // The observer records whether the onboarding window already existed when the session changed;
    // false means the session is replaced first and the window opened after.
    root->onboardingButton()->click();
    EXPECT_NE(model->onboardingSessionID().get(), session);
    EXPECT_EQ(openWhenSessionChanged, false) << "the session changes before the window opens";
    EXPECT_TRUE(router.window("onboarding"));
}
