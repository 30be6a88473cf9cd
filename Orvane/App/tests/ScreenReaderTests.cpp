// What a screen reader finds, asked through Qt's accessibility interfaces as the desktop's
// bridge asks them: every window with its role, the tray panel while it is open, and what each
// drop-down has chosen.
#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Feedback/ControlStatusBadge.h"
#include "HotkeyKit/Views/HotkeyRecorder.h"
#include "Orvane/App/OrvaneApp.h"
#include "Orvane/App/UpdateWindow.h"
#include "Orvane/App/tests/AppShellFixture.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingFlow.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/PermissionStep.h"
#include "Orvane/Onboarding/PresetStep.h"
#include "Orvane/Settings/AboutTab.h"
#include "Orvane/Settings/SettingsWindow.h"
#include "SettingsKitUI/SettingsInlineStepper.h"
#include "SettingsKitUI/SettingsMenuSelector.h"
#include "SettingsKitUI/SettingsValueLabel.h"

#include <QAccessible>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>

#include <set>

using namespace orvane;

namespace {

class ScreenReaderTest : public AppShellTest {
protected:
    void SetUp() override {
        componentkit::installWindowAccessibility();
        AppShellTest::SetUp();
    }

    static QAccessibleInterface* interfaceOf(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

    // The application's top-level windows as the reader lists them.
    static std::vector<QObject*> applicationWindows() {
        std::vector<QObject*> windows;
        QAccessibleInterface* application = interfaceOf(qApp);
        for (int i = 0; i < application->childCount(); ++i)
            if (QAccessibleInterface* child = application->child(i)) windows.push_back(child->object());
        return windows;
    }

    // Whether `name` is somewhere under `root`.
    static bool holdsNamed(QAccessibleInterface* root, const QString& name, int depth = 0) {
        if (!root || depth > 30) return false;
        if (root->text(QAccessible::Name) == name) return true;
        for (int i = 0; i < root->childCount(); ++i)
            if (holdsNamed(root->child(i), name, depth + 1)) return true;
        return false;
    }
};

TEST_F(ScreenReaderTest, TheTrayPanelCanBeExploredWhileItIsOpen) {
    auto panel = scenes::makeMenuBarPanel(*model, router, appearance, [] {});
    makeTrayPanel(*panel);
    panel->show();
    panel->activateWindow();
    QApplication::processEvents();

    auto windows = applicationWindows();
    ASSERT_NE(std::find(windows.begin(), windows.end(), panel.get()), windows.end()) << "a child of the application";
    QAccessibleInterface* tree = interfaceOf(panel.get());
    EXPECT_EQ(tree->role(), QAccessible::Window);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Orvane"));
    EXPECT_GT(tree->childCount(), 0);
    EXPECT_TRUE(holdsNamed(tree, QStringLiteral("Quit Orvane"))) << "its rows can be reviewed";

    // It goes as a menu goes: on Escape, and when another window takes the focus.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(panel.get(), &deactivate);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ScreenReaderTest, EveryWindowIsAFrameOrADialogNeverAFiller) {
    for (const char* id : {"settings", "onboarding", "input-access"}) {
        QWidget* window = router.open(id);
        ASSERT_TRUE(window) << id;
        EXPECT_EQ(interfaceOf(window)->role(), QAccessible::Window) << id;
        EXPECT_EQ(interfaceOf(window)->text(QAccessible::Name), window->windowTitle()) << id;
    }
    QWidget dialog(nullptr, Qt::Dialog);
    EXPECT_EQ(interfaceOf(&dialog)->role(), QAccessible::Dialog);
    // What Qt describes itself keeps its own role, and a window's parts are no windows.
    QWidget* settings = router.window("settings");
    for (QWidget* part : settings->findChildren<QWidget*>())
        EXPECT_NE(interfaceOf(part)->role(), QAccessible::Window) << part->metaObject()->className();
    for (const char* id : {"settings", "onboarding", "input-access"}) router.dismiss(id);
}

// With the app's factories installed, what Qt describes itself keeps Qt's roles and their
// interfaces: an edit field reads back what was typed, a menu's entries are menu items.
TEST_F(ScreenReaderTest, QtsOwnWidgetsKeepTheirRolesAndInterfaces) {
    QWidget window;
    auto* search = new QLineEdit(&window);
    search->setAccessibleName(QStringLiteral("Search apps"));
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    auto* tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("General"));
    auto* progress = new QProgressBar(&window);
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Caps Lock"));
    menu.addAction(QStringLiteral("Tab"));

    QAccessibleInterface* field = interfaceOf(search);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_TRUE(field->state().editable);
    search->setText(QStringLiteral("fire"));
    ASSERT_TRUE(field->textInterface());
    EXPECT_EQ(field->textInterface()->text(0, field->textInterface()->characterCount()), QStringLiteral("fire"));
    EXPECT_EQ(interfaceOf(combo)->role(), QAccessible::ComboBox);
    EXPECT_EQ(interfaceOf(tabs)->role(), QAccessible::PageTabList);
    EXPECT_EQ(interfaceOf(progress)->role(), QAccessible::ProgressBar);
    QAccessibleInterface* list = interfaceOf(&menu);
    EXPECT_EQ(list->role(), QAccessible::PopupMenu);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->role(), QAccessible::MenuItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Caps Lock"));
    // The app's own compositions are still panes, and a window of them a frame.
    EXPECT_EQ(interfaceOf(&window)->role(), QAccessible::Window);
}

TEST_F(ScreenReaderTest, EveryDropDownSaysWhatItHasChosen) {
    // Symbol holds on, so that their editor shows its six menus.
    model->editConfiguration([](RemapConfiguration& c) {
        for (auto& b : c.behaviors)
            if (b.symbolHolds()) b.setEnabled(true);
    });
    loop.runUntilIdle();
    auto* settings = qobject_cast<settings::SettingsWindow*>(router.open("settings")->findChild<settings::SettingsWindow*>());
    ASSERT_TRUE(settings);
    std::vector<settingskitui::SettingsMenuSelector*> dropDowns;
    for (auto tab : settings::kAllSettingsTabs) {
        if (QWidget* content = settings->tabContent(settings::OrvaneSettingsSection(tab)))
            for (auto* selector : content->findChildren<settingskitui::SettingsMenuSelector*>()) dropDowns.push_back(selector);
    }
    loop.runUntilIdle();
    // Trigger Key, Hold Behavior, the symbol preset and the six symbols.
    ASSERT_EQ(dropDowns.size(), 9u);
    for (auto* dropDown : dropDowns) {
        SCOPED_TRACE(dropDown->accessibleName().toStdString());
        QAccessibleInterface* reader = interfaceOf(dropDown);
        EXPECT_EQ(reader->role(), QAccessible::ComboBox);
        EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty());
        const QString chosen = reader->text(QAccessible::Value);
        EXPECT_FALSE(chosen.isEmpty());
        // Carried to the desktop as text: a reader says "Trigger Key, combo box, Caps Lock".
        QAccessibleTextInterface* text = reader->textInterface();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(0, text->characterCount()), chosen);
    }
    router.dismiss("settings");
}

// A row that shows a value (the last update check) is read as its value, with the row's title
// beside it; not as the title alone.
TEST_F(ScreenReaderTest, AValueIsReadAsItsValue) {
    auto* settings = router.open("settings")->findChild<settings::SettingsWindow*>();
    ASSERT_TRUE(settings);
    QWidget* about = settings->tabContent(settings::OrvaneSettingsSection(settings::OrvaneSettingsTab::about));
    ASSERT_TRUE(about);
    QLabel* lastCheck = nullptr;
    for (QLabel* label : about->findChildren<QLabel*>())
        if (label->accessibleDescription() == QLatin1String("Last Check")) lastCheck = label;
    ASSERT_TRUE(lastCheck) << "the value is described by its row's title";
    EXPECT_FALSE(lastCheck->text().isEmpty());
    EXPECT_EQ(interfaceOf(lastCheck)->text(QAccessible::Name), lastCheck->text());
    router.dismiss("settings");
}

// Facts shown only as drawn text (a permission's badge, a behaviour's "All Apps", the version)
// are static text with their words; the shortcut button says its shortcut, or that none is set.
TEST_F(ScreenReaderTest, EveryFactOnScreenHasItsWords) {
    auto* settings = router.open("settings")->findChild<settings::SettingsWindow*>();
    ASSERT_TRUE(settings);
    int facts = 0;
    for (auto tab : settings::kAllSettingsTabs) {
        QWidget* content = settings->tabContent(settings::OrvaneSettingsSection(tab));
        if (!content) continue;
        std::vector<QWidget*> drawn;
        for (auto* badge : content->findChildren<componentkit::ControlStatusBadge*>()) drawn.push_back(badge);
        for (auto* value : content->findChildren<settingskitui::SettingsValueLabel*>()) drawn.push_back(value);
        for (QWidget* fact : drawn) {
            QAccessibleInterface* reader = interfaceOf(fact);
            EXPECT_EQ(reader->role(), QAccessible::StaticText) << fact->metaObject()->className();
            EXPECT_FALSE(reader->text(QAccessible::Name).trimmed().isEmpty()) << fact->metaObject()->className();
            ++facts;
        }
        for (auto* recorder : content->findChildren<hotkeykit::HotkeyRecorder*>()) {
            QAccessibleInterface* reader = interfaceOf(recorder);
            EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Toggle Shortcut"));
            EXPECT_EQ(reader->text(QAccessible::Description), reader->text(QAccessible::Value));
            EXPECT_FALSE(reader->text(QAccessible::Description).isEmpty()) << "its shortcut, or Click to set";
        }
    }
    EXPECT_GT(facts, 3) << "badges, summaries and the version were found";
    router.dismiss("settings");
}

// Every place the focus can rest says what it is: what Tab reaches, and what holds the focus
// when a window opens.
TEST_F(ScreenReaderTest, NoFocusStopIsNameless) {
    for (const char* id : {"settings", "onboarding", "input-access"}) {
        QWidget* window = router.open(id);
        ASSERT_TRUE(window) << id;
        window->activateWindow();
        QApplication::processEvents();
        std::set<QString> names;
        for (QWidget* stop : window->findChildren<QWidget*>()) {
            if (stop->focusPolicy() == Qt::NoFocus || !stop->isVisibleTo(window)) continue;
            QAccessibleInterface* reader = interfaceOf(stop);
            const QString name = reader->text(QAccessible::Name).trimmed();
            // Two stops of one name would be one to a reader.
            EXPECT_TRUE(names.insert(name).second) << id << ": \"" << name.toStdString() << "\" twice";
            EXPECT_FALSE(name.isEmpty())
                << id << ": a " << stop->metaObject()->className() << " of " << stop->width() << "x" << stop->height()
                << " named \"" << stop->objectName().toStdString() << "\"";
        }
        router.dismiss(id);
    }
}

// What the eye reads without a control to hold it: the version is static text with its words,
// the page's title a heading, a stepper's value says its unit, and a drawn badge is heard.
TEST_F(ScreenReaderTest, TheVersionTheTitleTheUnitTheChipAndTheBadgeAreRead) {
    auto* settings = router.open("settings")->findChild<settings::SettingsWindow*>();
    ASSERT_TRUE(settings);
    QWidget* about = settings->tabContent(settings::OrvaneSettingsSection(settings::OrvaneSettingsTab::about));
    ASSERT_TRUE(about);
    auto* version = about->findChild<settings::VersionPill*>();
    ASSERT_TRUE(version);
    EXPECT_EQ(interfaceOf(version)->role(), QAccessible::StaticText);
    EXPECT_FALSE(interfaceOf(version)->text(QAccessible::Name).isEmpty());

    bool heading = false;
    for (QWidget* part : settings->findChildren<QWidget*>())
        if (interfaceOf(part)->role() == QAccessible::Heading && interfaceOf(part)->text(QAccessible::Name) == "General")
            heading = true;
    EXPECT_TRUE(heading) << "the page's title is its heading";

    QWidget* advanced = settings->tabContent(settings::OrvaneSettingsSection(settings::OrvaneSettingsTab::advanced));
    ASSERT_TRUE(advanced);
    auto* stepper = advanced->findChild<settingskitui::SettingsInlineStepper*>();
    ASSERT_TRUE(stepper);
    EXPECT_TRUE(interfaceOf(stepper)->text(QAccessible::Description).endsWith(" ms"))
        << interfaceOf(stepper)->text(QAccessible::Description).toStdString();
    router.dismiss("settings");

    onboarding::OnboardingStatusChip granted(onboarding::kAccessGrantedText, "checkmark.circle.fill",
                                             componentkit::Color::systemGreen());
    EXPECT_EQ(interfaceOf(&granted)->role(), QAccessible::StaticText);
    EXPECT_EQ(interfaceOf(&granted)->text(QAccessible::Name), QString(onboarding::kAccessGrantedText));
    for (const auto& texts : onboarding::presetCards()) {
        onboarding::PresetCard card(texts, nullptr);
        EXPECT_EQ(interfaceOf(&card)->text(QAccessible::Description).startsWith("Recommended. "),
                  texts.preset == onboarding::kRecommendedPreset)
            << texts.title;
    }
}

// A reader hears of every change (a name set, a child added) and asks the changed object at
// once what it is, as the desktop's bridge does, also while that object is still being built.
struct EveryEventAsked {
    static inline int asked = 0;
    static void handle(QAccessibleEvent* event) {
        QAccessibleInterface* reader = event->accessibleInterface();
        if (!reader || !reader->isValid()) return;
        ++asked;
        (void)reader->role();
        (void)reader->state();
        for (auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) (void)reader->text(kind);
        if (QAccessibleInterface* parent = reader->parent()) (void)parent->role();
    }
};

class ReaderListeningTest : public ScreenReaderTest {
protected:
    void SetUp() override {
        ScreenReaderTest::SetUp();
        previous = QAccessible::installUpdateHandler(&EveryEventAsked::handle);
        bridge()->setActive(true);
        EveryEventAsked::asked = 0;
    }
    void TearDown() override {
        ScreenReaderTest::TearDown();
        bridge()->setActive(false);
        QAccessible::installUpdateHandler(previous);
    }
    // What a desktop's bridge switches on when a screen reader starts.
    static QPlatformAccessibility* bridge() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    QAccessible::UpdateHandler previous = nullptr;
};

// Onboarding walked to its end (its preset step rebuilds the tray panel's rows), and every
// window opened, with a reader asking about each change.
TEST_F(ReaderListeningTest, NoWindowAbortsWhileAReaderAsksAboutEveryChange) {
    ASSERT_TRUE(QAccessible::isActive());
    grantPermissions();
    model->permissionManager().refresh();
    auto panel = scenes::makeMenuBarPanel(*model, router, appearance, [] {});
    makeTrayPanel(*panel);
    panel->show();
    QApplication::processEvents();
    EXPECT_GT(EveryEventAsked::asked, 0);

    auto* flow = router.open("onboarding")->findChild<onboarding::OnboardingFlowView*>();
    ASSERT_TRUE(flow);
    std::set<onboarding::OnboardingStep> seen{flow->step()};
    for (int press = 0; press < 10 && flow->step() != onboarding::OnboardingStep::ready; ++press) {
        QTest::mouseClick(flow->primaryButton(), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        loop.runUntilIdle();
        seen.insert(flow->step());
    }
    EXPECT_EQ(seen.size(), onboarding::kOnboardingSteps.size()) << "every step was shown";
    router.dismiss("onboarding");

    for (const char* id : {"settings", "input-access", "onboarding"}) {
        ASSERT_TRUE(router.open(id)) << id;
        QApplication::processEvents();
        router.dismiss(id);
    }
    UpdateWindow update;
    update.showUpdateFound(UpdateOffer{"1.1", "1.0.0", "Notes", false}, [](UpdateChoice) {});
    QApplication::processEvents();
    EXPECT_GT(EveryEventAsked::asked, 100) << "the reader heard the windows being built";
}

}  // namespace
