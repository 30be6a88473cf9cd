/*
 * Drives OrvaneUpdateManager against a simulated updater and a virtual main loop, so time moves
 * only when a test advances it and updater callbacks happen only when a test reports them.
 * Constructing the manager starts it: it registers as the updater's delegate, may start a
 * background probe and a six-hour timer, and publishes state, last error and last check date as
 * observable values. Tests then feed cycle ends, found updates and switch changes and read back
 * those values and the updater's counters. The last tests cover the static helpers that turn feed
 * items into build numbers and manifests.
 */
#include "Orvane/Application/UpdateManager.h"

#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvane;
using namespace std::chrono_literals;
using updatekit::UpdateError;
using updatekit::UpdateState;

namespace {

// The updater and loop are declared before the manager, so the manager is destroyed first, while
// both still exist.
struct UpdateManagerFixture : ::testing::Test {
    platform::SimulatedSoftwareUpdater updater;
    platform::VirtualMainLoop loop;
    std::unique_ptr<OrvaneUpdateManager> manager;

    // Tests set the updater's switches before calling this, because construction already starts
    // the manager with them.
    OrvaneUpdateManager& launch() {
        manager = std::make_unique<OrvaneUpdateManager>(updater, loop, "https://updates.example.org/orvane/appcast.xml");
        return *manager;
    }
    platform::UpdateFeedItem item(std::string version = "1.4.0", std::string build = "140") {
        platform::UpdateFeedItem i;
        i.displayVersion = std::move(version);
        i.internalVersion = std::move(build);
        return i;
    }
};

}  // namespace

TEST_F(UpdateManagerFixture, LaunchWithAutomaticChecksProbesAtOnceAndEverySixHours) {
    auto& m = launch();
    EXPECT_TRUE(m.isInitialized().get());
    EXPECT_EQ(m.state().get(), UpdateState::checking());
    // The check date is stamped from the virtual clock at launch.
    EXPECT_EQ(m.lastCheckDate().get(), platform::Date{loop.clock().wallNanos()});
    EXPECT_TRUE(m.hasProactiveCheckTimer());
    EXPECT_EQ(updater.backgroundChecks, 1);
    EXPECT_EQ(updater.delegate, &m);
    EXPECT_EQ(m.feedAddress(), "https://updates.example.org/orvane/appcast.xml");

    updater.reportCycleEnd(std::nullopt);
    EXPECT_EQ(m.state().get(), UpdateState::idle());
    // Stopping one nanosecond short of six hours and then stepping over pins the period exactly.
    loop.advanceBy(6h - 1ns);
    EXPECT_EQ(updater.backgroundChecks, 1);
    loop.advanceBy(1ns);
    EXPECT_EQ(updater.backgroundChecks, 2);
    EXPECT_EQ(m.state().get(), UpdateState::checking());
}

TEST_F(UpdateManagerFixture, LaunchWithAutomaticChecksOffShowsNever) {
    updater.automaticChecks = false;
    auto& m = launch();
    EXPECT_EQ(m.state().get(), UpdateState::idle());
    EXPECT_FALSE(m.hasProactiveCheckTimer());
    EXPECT_EQ(m.lastCheckDescription(), "Never");
    // Nothing is queued on the loop, so no timer was scheduled.
    EXPECT_EQ(loop.pendingCount(), 0u);
    m.checkForUpdates();
    // A user check sets the date even with automatic checks off.
    EXPECT_NE(m.lastCheckDescription(), "Never");
}

TEST_F(UpdateManagerFixture, SecondStartChangesNothing) {
    auto& m = launch();
    // A second start changes neither the counters nor the single queued timer.
    m.start();
    EXPECT_EQ(updater.starts, 1);
    EXPECT_EQ(updater.backgroundChecks, 1);
    EXPECT_EQ(loop.pendingCount(), 1u);
}

TEST_F(UpdateManagerFixture, FailedStartIsRetriedByTheNextUserAction) {
    updater.startError = platform::UpdaterError{"SUErrorDomain", 4, "The updater could not start."};
    auto& m = launch();
    EXPECT_FALSE(m.isInitialized().get());
    ASSERT_TRUE(m.lastError().get());
    EXPECT_EQ(m.lastError().get()->message(), "The updater could not start.");
    // The updater's error is kept as the underlying error, code included.
    EXPECT_EQ(m.lastError().get()->underlyingError()->code, 4);
    EXPECT_FALSE(m.hasProactiveCheckTimer());

    // A user action retries the start; as it fails again, no user check runs.
    m.checkForUpdates();
    EXPECT_EQ(updater.starts, 2);
    EXPECT_EQ(updater.userChecks, 0);
    updater.startError.reset();
    // Switching automatic checks on also retries the start, and a success clears the stored error.
    m.setAutomaticChecksEnabled(true);
    EXPECT_TRUE(m.isInitialized().get());
    EXPECT_FALSE(m.lastError().get());
}

TEST_F(UpdateManagerFixture, UserCheckWhileUnableToCheckReportsUnavailable) {
    updater.canCheck = false;
    auto& m = launch();
    auto stateBefore = m.state().get();
    m.checkForUpdates();
    // The check is refused without touching the state or the check date.
    EXPECT_EQ(m.lastError().get(), UpdateError("Update check is currently unavailable."));
    EXPECT_EQ(m.state().get(), stateBefore);
    EXPECT_FALSE(m.lastCheckDate().get());
    EXPECT_EQ(updater.userChecks, 0);
}

TEST_F(UpdateManagerFixture, FoundUpdateSurvivesTimerFiringsButNotAUserCheck) {
    auto& m = launch();
    updater.reportFoundUpdate(item());
    updater.reportCycleEnd(std::nullopt);
    EXPECT_EQ(m.state().get().kind(), UpdateState::Kind::updateAvailable);
    // While an update is available, twelve hours of timer firings start no probe, so the found
    // state is not overwritten.
    loop.advanceBy(12h);
    EXPECT_EQ(updater.backgroundChecks, 1);
    EXPECT_EQ(m.state().get().kind(), UpdateState::Kind::updateAvailable);
    // A user check still runs and replaces the found state.
    m.checkForUpdates();
    EXPECT_EQ(m.state().get(), UpdateState::checking());
    EXPECT_EQ(updater.userChecks, 1);
}

TEST_F(UpdateManagerFixture, CycleEndsByTheRules) {
    auto& m = launch();
    platform::UpdaterError failure{"SUSparkleErrorDomain", 2001, "The feed could not be read."};
    updater.reportCycleEnd(failure);
    // The message is kept, and the domain and code go into the system error.
    auto expected = UpdateError("The feed could not be read.", updatekit::SystemError{failure.domain, 2001, "", {}});
    EXPECT_EQ(m.state().get(), UpdateState::error(expected));
    EXPECT_EQ(m.lastError().get(), expected);

    // A clean cycle end leaves an error state in place.
    updater.reportCycleEnd(std::nullopt);
    EXPECT_EQ(m.state().get(), UpdateState::error(expected)) << "only checking ends as idle";
    EXPECT_EQ(m.lastError().get(), expected);
}

TEST_F(UpdateManagerFixture, AutomaticSwitch) {
    auto& m = launch();
    updater.reportCycleEnd(platform::UpdaterError{"D", 1, "x"});
    loop.advanceBy(1h);
    // Turning checks on while already on still probes at once and restarts the six-hour count from
    // now rather than from launch.
    m.setAutomaticChecksEnabled(true);
    EXPECT_EQ(updater.backgroundChecks, 2) << "switching on probes at once";
    loop.advanceBy(6h - 1ns);
    EXPECT_EQ(updater.backgroundChecks, 2) << "and starts a fresh six-hour period";
    loop.advanceBy(1ns);
    EXPECT_EQ(updater.backgroundChecks, 3);

    updater.reportCycleEnd(platform::UpdaterError{"D", 1, "x"});
    auto state = m.state().get();
    // Turning off writes through to the updater, cancels the timer, clears the error, keeps the
    // state and leaves nothing queued.
    m.setAutomaticChecksEnabled(false);
    EXPECT_FALSE(updater.automaticChecks);
    EXPECT_FALSE(m.hasProactiveCheckTimer());
    EXPECT_FALSE(m.lastError().get());
    EXPECT_EQ(m.state().get(), state);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(UpdateManagerFixture, EqualStateWriteNotifiesNobody) {
    auto& m = launch();
    int notices = 0;
    auto subscription = m.state().observe([&](const UpdateState&) { ++notices; });
    // Launch already left the state at checking, so this writes an equal state and must not
    // notify.
    m.checkForUpdates();  // checking again
    EXPECT_EQ(notices, 0);
    updater.reportCycleEnd(std::nullopt);
    EXPECT_EQ(notices, 1);
}

TEST(UpdateManagerBuildNumber, ReadsWholeDecimalIntegersOnly) {
    // Only an optional single sign followed by decimal digits parses. Other text, surrounding
    // spaces or a value beyond the int64 range gives 0, while both int64 ends parse exactly.
    const std::pair<const char*, std::int64_t> table[] = {
        {"1234", 1234}, {"+7", 7}, {"-3", -3}, {"1.2.3", 0}, {"", 0}, {"+", 0}, {"-", 0}, {" 12", 0},
        {"12 ", 0}, {"9223372036854775807", INT64_MAX}, {"9223372036854775808", 0},
        {"-9223372036854775808", INT64_MIN}, {"+-3", 0}, {"1e3", 0},
    };
    for (auto [text, expected] : table) {
        EXPECT_EQ(OrvaneUpdateManager::buildNumberFromInternalVersion(text), expected) << '"' << text << '"';
    }
}

TEST(UpdateManagerManifest, BuiltFieldByFieldFromTheFeedItem) {
    platform::UpdateFeedItem item;
    item.displayVersion = "2.0";
    item.internalVersion = "200";
    item.publicationDate = platform::Date::fromSeconds(1'700'000'000);
    item.fileAddress = "https://example.invalid/Orvane-2.0.tar.xz";
    item.contentLength = UINT64_MAX;
    item.critical = true;
    item.releaseNotesAddress = "https://example.invalid/notes";
    // The id joins display and internal version with a hyphen (2.0 and 200 give 2.0-200), a length
    // above int64 is clamped to INT64_MAX, and the channel is stable.
    auto manifest = OrvaneUpdateManager::makeManifest(item);
    EXPECT_EQ(manifest.id(), "2.0-200");
    EXPECT_EQ(manifest.releaseDate, updatekit::Date(std::chrono::seconds(1'700'000'000)));
    EXPECT_EQ(manifest.fileSize, INT64_MAX);
    EXPECT_TRUE(manifest.critical);
    EXPECT_EQ(manifest.channel, updatekit::UpdateChannel::stable);
    // Without a description, only the notes address is set.
    EXPECT_EQ(manifest.releaseNotes, (updatekit::ReleaseNotes{"", std::nullopt, "", item.releaseNotesAddress}));

    // A description is copied as it is into both plain text and html, with no markdown.
    item.itemDescription = "<p>Faster</p>";
    manifest = OrvaneUpdateManager::makeManifest(item);
    EXPECT_EQ(manifest.releaseNotes.plainText, "<p>Faster</p>");
    EXPECT_EQ(manifest.releaseNotes.html, "<p>Faster</p>");
    EXPECT_FALSE(manifest.releaseNotes.markdown);
}

TEST(UpdateManagerHost, UnconfiguredUpdaterGivesTheUnavailableMessage) {
    platform::MemoryDefaults defaults;
    platform::UnconfiguredSoftwareUpdater updater(defaults);
    platform::VirtualMainLoop loop;
    OrvaneUpdateManager manager(updater, loop);
    EXPECT_TRUE(manager.isInitialized().get());
    EXPECT_EQ(manager.state().get(), UpdateState::idle());
    manager.checkForUpdates();
    // An updater with no feed still reports initialized and idle, but refuses checks.
    EXPECT_EQ(manager.lastError().get(), UpdateError("Update check is currently unavailable."));
    manager.setAutomaticChecksEnabled(false);
    // A new updater on the same defaults reads the switch the manager turned off, so the setting
    // is stored in defaults.
    EXPECT_FALSE(platform::UnconfiguredSoftwareUpdater(defaults).automaticallyChecksForUpdates());
}
