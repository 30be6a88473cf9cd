/*
 * Tests the application catalogue and the app exclusion sheet. loadInstalledApps merges desktop
 * entries with running apps into one list, keeps one entry per identifier and sorts by name;
 * filteredApps matches the search against names and identifiers. The sheet takes a title, an
 * initial identifier list, a save callback, a workspace and a main loop. It scans on the loop,
 * shows one toggle row per shown app, filters rows by the search text, and hands the selection
 * back through the callback on save. The fixture's callback counts saves and keeps the last list.
 */
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Forms/SearchBar.h"
#include "ComponentKit/RenderToPng.h"
#include "Orvane/Settings/AppExclusionSheet.h"
#include "Orvane/Settings/ApplicationCatalogue.h"
#include "Platform/HostWorkspace.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace orvane::settings;
namespace fs = std::filesystem;

namespace {

// Projects apps to their identifiers, in order, for whole-list comparisons.
std::vector<std::string> ids(const std::vector<InstalledAppItem>& apps) {
    std::vector<std::string> result;
    for (const auto& app : apps) result.push_back(app.bundleID);
    return result;
}

std::vector<std::string> names(const std::vector<InstalledAppItem>& apps) {
    std::vector<std::string> result;
    for (const auto& app : apps) result.push_back(app.name);
    return result;
}

// Creates the parent folders, then writes a minimal desktop entry whose Exec is the file name
// without its extension.
void writeEntry(const fs::path& path, const std::string& name) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << path.stem().string() << "\n";
}

}  // namespace

// The same file name sits in both folders. The user folder, listed first in Locations, gives the
// name, and the identifier is the file name without ".desktop". The proc folder is empty, so no
// running apps join the list.
TEST(ApplicationCatalogue, TheUsersOwnDesktopEntryWinsOverTheSystemOne) {
    testkit::TemporaryFolder root;
    fs::path user = fs::path(root.path()) / "user", system = fs::path(root.path()) / "system";
    writeEntry(user / "org.example.Editor.desktop", "My Editor");
    writeEntry(system / "org.example.Editor.desktop", "Editor");
    writeEntry(system / "org.example.Viewer.desktop", "Viewer");
    fs::create_directories(fs::path(root.path()) / "proc");
    platform::HostWorkspace workspace(
        platform::HostWorkspace::Locations{root.path() + "/proc", {user.string(), system.string()}, "xdg-open"});

    auto apps = loadInstalledApps(workspace);
    EXPECT_EQ(ids(apps), (std::vector<std::string>{"org.example.Editor", "org.example.Viewer"}));
    EXPECT_EQ(names(apps), (std::vector<std::string>{"My Editor", "Viewer"}));
}

// The first entry per identifier wins ("zed", not the system copy), and a running copy of an
// installed app adds nothing. Running apps with no identifier are dropped; those with no name are
// named by their identifier, and duplicates appear once. Sorting ignores case and puts an empty
// name first.
TEST(ApplicationCatalogue, RunningAppsFillInWhatIsNotInstalledAndEverythingSortsByName) {
    platform::SimulatedWorkspace workspace;
    workspace.installed = {
        {"org.example.zed", "zed", "/home/u/.local/share/applications/org.example.zed.desktop"},
        {"org.example.zed", "Zed (system copy)", "/usr/share/applications/org.example.zed.desktop"},
        {"org.example.blank", "", "/usr/share/applications/org.example.blank.desktop"},
        {"org.example.alpha", "alpha", "/usr/share/applications/org.example.alpha.desktop"},
        {"org.example.Beta", "Beta", "/usr/share/applications/org.example.Beta.desktop"},
    };
    workspace.running = {
        {"org.example.zed", "zed-running", 10},  // found installed: the installed name stays
        {"", "helper", 11},                      // no identifier: never offered
        {"org.example.daemon", "", 12},          // no name: named by its identifier
        {"org.example.chat", "Chat", 13},
        {"org.example.chat", "Chat again", 14},
    };

    auto apps = loadInstalledApps(workspace);
    EXPECT_EQ(names(apps), (std::vector<std::string>{"", "alpha", "Beta", "Chat", "org.example.daemon", "zed"}))
        << "an empty name first, case ignored, the first copy of each identifier";
    EXPECT_EQ(apps.front().bundleID, "org.example.blank");
    EXPECT_TRUE(nameOrderedBefore("", "0"));
    EXPECT_FALSE(nameOrderedBefore("B", "a"));
}

// Matching is a case-insensitive substring test on the name or the identifier. An empty search
// returns every app in input order, and " " matches only the name containing a space.
TEST(ApplicationCatalogue, SearchIgnoresCaseTrimsNothingAndLooksAtIdentifiersToo) {
    const std::vector<InstalledAppItem> apps = {
        {"org.gnome.TextEditor", "Text Editor"}, {"firefox", "Firefox"}, {"org.kde.konsole", "Konsole"}};
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {"org.gnome.TextEditor", "firefox", "org.kde.konsole"}},
        {" ", {"org.gnome.TextEditor"}},  // a blank is searched for, not trimmed away
        {"FIRE", {"firefox"}},
        {"fire", {"firefox"}},
        {"org.kde", {"org.kde.konsole"}},  // only the identifier has it
        {"o", {"org.gnome.TextEditor", "firefox", "org.kde.konsole"}},
        {"zzz", {}},
    };
    // The search is printed in quotes so that a failing empty or blank search can be told apart in
    // the output.
    for (const auto& [search, expected] : cases) EXPECT_EQ(ids(filteredApps(apps, search)), expected) << '"' << search << '"';
}

class AppExclusionSheetTest : public ::testing::Test {
protected:
    // The installed apps are out of name order and have empty desktop paths, so the sheet's own
    // sort is what the tests see.
    AppExclusionSheetTest() {
        workspace.installed = {{"c.app", "Gamma", ""}, {"a.app", "Alpha", ""}, {"b.app", "Beta", ""}};
    }

    // Replaces any earlier sheet. The callback captures this, so saves and saved count across both
    // sheets of a test.
    AppExclusionSheet& open(std::vector<std::string> initial) {
        sheet = std::make_unique<AppExclusionSheet>("Symbol Holds", initial,
                                                    [this](const std::vector<std::string>& list) {
                                                        ++saves;
                                                        saved = list;
                                                    },
                                                    workspace, loop);
        sheet->show();
        return *sheet;
    }

    platform::SimulatedWorkspace workspace;
    platform::VirtualMainLoop loop;
    std::unique_ptr<AppExclusionSheet> sheet;
    int saves = 0;
    std::optional<std::vector<std::string>> saved;
};

// The list is empty until the loop runs the scan. Rows then come sorted by name, and every toggle
// starts off because the initial list is empty. A search that matches nothing shows the empty
// state again.
TEST_F(AppExclusionSheetTest, ShowsNoAppsUntilTheScanLandsThenOneRowPerApplicationByName) {
    auto& s = open({});
    EXPECT_TRUE(s.showsEmptyState()) << "before the scan";
    EXPECT_TRUE(s.isModal());
    EXPECT_EQ(s.windowModality(), Qt::WindowModal);
    loop.runUntilIdle();
    EXPECT_FALSE(s.showsEmptyState());
    EXPECT_EQ(ids(s.installedApps()), (std::vector<std::string>{"a.app", "b.app", "c.app"}));
    for (const char* id : {"a.app", "b.app", "c.app"}) {
        ASSERT_TRUE(s.toggle(id)) << id;
        EXPECT_EQ(s.toggle(id)->look().knobPosition, 0) << id << " starts off";
    }
    s.setSearchText("nothing like it");
    EXPECT_TRUE(s.showsEmptyState());
}

// The initial list holds an unknown identifier and a duplicate. Rows hidden by the search return
// null from toggle() but keep their selection. Save sends the found apps in shown name order, then
// the rest, each once, and closes the sheet.
TEST_F(AppExclusionSheetTest, SaveHandsBackFoundAppsInListOrderThenTheOthersEachOnce) {
    auto& s = open({"zz.gone", "c.app", "c.app", "b.app"});
    loop.runUntilIdle();
    s.setSearchText("alp");  // hides the selected Beta and Gamma
    ASSERT_TRUE(s.toggle("a.app"));
    EXPECT_FALSE(s.toggle("b.app")) << "hidden by the search";
    QTest::mouseClick(s.toggle("a.app"), Qt::LeftButton);
    QTest::mouseClick(s.saveButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saved, (std::vector<std::string>{"a.app", "b.app", "c.app", "zz.gone"}));
    EXPECT_FALSE(s.isVisible());
}

// Each toggle flips one identifier in the selection, so two flips restore it. Cancel closes the
// sheet without calling back.
TEST_F(AppExclusionSheetTest, SwitchesEditOnlyTheSelectionAndCancelHandsBackNothing) {
    auto& s = open({"b.app"});
    loop.runUntilIdle();
    QTest::mouseClick(s.toggle("a.app"), Qt::LeftButton);
    QTest::mouseClick(s.toggle("b.app"), Qt::LeftButton);
    EXPECT_EQ(s.selectedBundleIDs(), (std::set<std::string>{"a.app"}));
    QTest::mouseClick(s.toggle("a.app"), Qt::LeftButton);
    QTest::mouseClick(s.toggle("b.app"), Qt::LeftButton);
    EXPECT_EQ(s.selectedBundleIDs(), (std::set<std::string>{"b.app"})) << "on and off again leaves it as it was";
    QTest::mouseClick(s.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(s.isVisible());

    // Saving with nothing selected hands back an empty list.
    auto& again = open({});
    loop.runUntilIdle();
    again.save();
    EXPECT_EQ(saved, std::vector<std::string>{});
}

TEST_F(AppExclusionSheetTest, TypingInTheSearchBarFiltersTheRows) {
    auto& s = open({});
    loop.runUntilIdle();
    // Typing goes through the real field and updates searchText. Case is ignored, so "BET" leaves
    // only Beta.
    QTest::keyClicks(s.searchBar()->field(), "BET");
    EXPECT_EQ(s.searchText(), "BET");
    EXPECT_EQ(ids(s.shownApps()), std::vector<std::string>{"b.app"});
    EXPECT_FALSE(s.toggle("a.app"));
    EXPECT_TRUE(s.toggle("b.app"));
}

// A running app with only a long identifier adds a row named by that identifier. The sheet's
// default size is 560x620. When the environment variable names a folder, the list and the empty
// state are each rendered there as PNG at scale 1.0.
TEST_F(AppExclusionSheetTest, ReviewRender) {
    workspace.installed.push_back({"org.gnome.TextEditor", "Text Editor", ""});
    workspace.running = {{"org.example.background-agent-with-a-long-identifier", "", 4}};
    auto& s = open({"b.app"});
    loop.runUntilIdle();
    EXPECT_EQ(s.size(), QSize(560, 620));
    if (const char* dir = std::getenv("ORVANE_REVIEW_DIR")) {
        componentkit::renderToPng(s, QString::fromUtf8(dir) + "/h27-exclusion-sheet.png", 1.0);
        s.setSearchText("nothing");
        componentkit::renderToPng(s, QString::fromUtf8(dir) + "/h27-exclusion-sheet-empty.png", 1.0);
    }
}
