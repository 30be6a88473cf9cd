/*
 * Tests for StandardUpdateCoordinator, driven through a fake engine whose check and install
 * answers stay queued until the test releases them, and a hooks recorder that turns each
 * notification into a string. Each test calls a coordinator method, then plays the engine's answer
 * (answerCheck, failCheck, answerInstall, or the stored download handlers), then compares the
 * coordinator's state, lastError, availableUpdate and the ordered hook strings. The fixture
 * injects a fixed clock so lastCheckDate can be compared exactly. The last two tests build the
 * coordinator in an inner scope to see what a pending completion does once the coordinator is
 * gone.
 */
#include "UpdateKit/StandardUpdateCoordinator.h"

#include "Manifests.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

using namespace updatekit;

namespace {

// Progress with a total of 100 in the downloading phase, so bytes(n) equals another bytes(n) and
// the hooks log "progress n".
DownloadProgress bytes(std::uint64_t n) { return DownloadProgress{n, 100, DownloadProgress::Downloading{}}; }

// A back end whose asynchronous answers wait until the test releases them.
struct FakeEngine final : UpdateEngine {
    std::vector<std::string> calls;
    // Answered oldest first, so with two checks running, the first answerCheck reaches the check
    // that started first.
    std::deque<CheckCompletion> pendingChecks;
    // One entry per check, in call order, holding the silent flag the coordinator passed on.
    std::vector<bool> silentFlags;
    // Overwritten by each download, so only the latest download's progress and end can be played.
    ProgressHandler onProgress;
    DownloadEnd onEnd;
    std::deque<InstallCompletion> pendingInstalls;

    void checkForUpdates(bool silent, CheckCompletion completion) override {
        calls.push_back("check");
        silentFlags.push_back(silent);
        pendingChecks.push_back(std::move(completion));
    }
    void downloadUpdate(const UpdateManifest& m, ProgressHandler progress, DownloadEnd end) override {
        calls.push_back("download " + m.id());
        onProgress = std::move(progress);
        onEnd = std::move(end);
    }
    void installUpdate(const UpdateManifest& m, InstallCompletion completion) override {
        calls.push_back("install " + m.id());
        pendingInstalls.push_back(std::move(completion));
    }
    void skipVersion(const std::string& v, Done done) override { record("skip " + v, done); }
    void resetSkippedVersion(Done done) override { record("resetSkipped", done); }
    void remindMeLater(Done done) override { record("remind", done); }
    void cancelDownload(Done done) override { record("cancel", done); }
    void updateConfiguration(const UpdateConfiguration&, Done done) override { record("configure", done); }
    void cleanup(Done done) override { record("cleanup", done); }

    // Needs a pending check: the completion is taken from the queue before it runs, so a
    // completion that starts another check sees a consistent queue.
    void answerCheck(std::optional<UpdateManifest> found) {
        auto completion = std::move(pendingChecks.front());
        pendingChecks.pop_front();
        completion(Result<std::optional<UpdateManifest>>::success(std::move(found)));
    }
    void failCheck(std::exception_ptr error) {
        auto completion = std::move(pendingChecks.front());
        pendingChecks.pop_front();
        completion(Result<std::optional<UpdateManifest>>::failure(error));
    }
    void answerInstall(bool relaunched) {
        auto completion = std::move(pendingInstalls.front());
        pendingInstalls.pop_front();
        completion(Result<bool>::success(relaunched));
    }

private:
    // Runs done synchronously, so these operations finish before the coordinator call returns.
    void record(std::string call, const Done& done) {
        calls.push_back(std::move(call));
        done();
    }
};

// Turns each notification into a short string, so a whole sequence is compared as one vector, e.g.
// "installed 1.2.0-45 relaunched".
struct RecordingHooks final : UpdateHooks {
    std::vector<std::string> events;
    void updateCheckStarted(bool manual) override { events.push_back(manual ? "started manual" : "started silent"); }
    void updateAvailable(const UpdateManifest& m) override { events.push_back("available " + m.id()); }
    void updateDownloadStarted(const UpdateManifest& m) override { events.push_back("downloadStarted " + m.id()); }
    void updateDownloadProgress(const DownloadProgress& p) override {
        events.push_back("progress " + std::to_string(p.bytesDownloaded));
    }
    void updateReadyToInstall(const UpdateManifest& m) override { events.push_back("ready " + m.id()); }
    void updateInstalled(const UpdateManifest& m, bool relaunched) override {
        events.push_back("installed " + m.id() + (relaunched ? " relaunched" : ""));
    }
    void updateSkipped(const std::string& v) override { events.push_back("skipped " + v); }
    void updateFailed(const UpdateError& e) override { events.push_back("failed " + e.message()); }
    void updateNoUpdateAvailable() override { events.push_back("none"); }
};

class CoordinatorTest : public ::testing::Test {
protected:
    // Declared before coordinator, as are hooks and clockNow, so they are initialised before it
    // takes them and before the clock lambda can be called.
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
    Date clockNow = Date(std::chrono::seconds(1'700'000'000));
    StandardUpdateCoordinator coordinator{engine, hooks, [this] { return clockNow; }};

    // Its identity is "1.2.0-45", which the engine and hooks strings below expect.
    UpdateManifest found = manifest("1.2.0", 45);

    // A non-silent check answered at once with m, leaving m as the active manifest.
    void checkAndFind(const UpdateManifest& m) {
        coordinator.checkForUpdates(false);
        engine->answerCheck(m);
    }
    // Optional progress steps, then a verified signature, which the tests below expect to lead to
    // ready.
    void downloadVerified(const UpdateManifest& m, std::vector<std::uint64_t> steps = {}) {
        coordinator.downloadUpdate(m);
        for (auto step : steps) engine->onProgress(bytes(step));
        engine->onEnd(Result<SignatureCheck>::success(SignatureCheck::verified));
    }
};

}  // namespace

TEST_F(CoordinatorTest, StartsIdleWithNothingInHand) {
    EXPECT_EQ(coordinator.state(), UpdateState::idle());
    EXPECT_FALSE(coordinator.lastError());
    EXPECT_FALSE(coordinator.lastCheckDate());
    EXPECT_FALSE(coordinator.availableUpdate());
}

// The check date is recorded when the check starts, before the engine answers, and the caller's
// completion runs once the answer arrives.
TEST_F(CoordinatorTest, CheckThatFindsNothingEndsIdleAndRecordsTheCheck) {
    bool done = false;
    coordinator.checkForUpdates(true, [&] { done = true; });
    EXPECT_EQ(coordinator.state(), UpdateState::checking());
    EXPECT_EQ(coordinator.lastCheckDate(), clockNow);
    engine->answerCheck(std::nullopt);
    EXPECT_TRUE(done);
    EXPECT_EQ(coordinator.state(), UpdateState::idle());
    EXPECT_EQ(engine->silentFlags, std::vector<bool>{true});
    EXPECT_EQ(hooks->events, (std::vector<std::string>{"started silent", "none"}));
}

// A failed check leaves the manifest from the earlier successful check active, so downloading it
// still reaches the engine.
TEST_F(CoordinatorTest, FailedCheckStoresTheErrorAndKeepsTheEarlierManifestActive) {
    checkAndFind(found);
    UpdateError error("Feed unreachable", SystemError{"NSURLErrorDomain", -1004, "x", {}});
    coordinator.checkForUpdates(false);
    engine->failCheck(std::make_exception_ptr(error));
    EXPECT_EQ(coordinator.lastError(), error);
    EXPECT_EQ(coordinator.state(), UpdateState::error(error));
    EXPECT_EQ(coordinator.availableUpdate(), found);

    coordinator.checkForUpdates(false);
    EXPECT_FALSE(coordinator.lastError()) << "a new check clears the last error";
    // An exception that is not an UpdateError becomes one with its what() text and no underlying
    // error.
    engine->failCheck(std::make_exception_ptr(std::runtime_error("timed out")));
    EXPECT_EQ(coordinator.lastError(), UpdateError("timed out"));
    EXPECT_FALSE(coordinator.lastError()->underlyingError());

    coordinator.downloadUpdate(found);
    EXPECT_EQ(engine->calls.back(), "download 1.2.0-45");
}

// Answers arrive in start order: the silent=false check finds nothing, then the silent one finds
// the update, and that last answer sets the final state.
TEST_F(CoordinatorTest, LaterFinishingCheckWins) {
    coordinator.checkForUpdates(false);
    coordinator.checkForUpdates(true);
    engine->answerCheck(std::nullopt);
    EXPECT_EQ(coordinator.state(), UpdateState::idle());
    engine->answerCheck(found);
    EXPECT_EQ(coordinator.state(), UpdateState::updateAvailable(found));
}

// Each progress value becomes the downloading state and a hook event, in order, before the
// verified end gives ready.
TEST_F(CoordinatorTest, DownloadPassesThroughEveryProgressValueToReady) {
    checkAndFind(found);
    hooks->events.clear();
    coordinator.downloadUpdate(found);
    for (std::uint64_t step : {10, 50, 100}) {
        engine->onProgress(bytes(step));
        EXPECT_EQ(coordinator.state(), UpdateState::downloading(bytes(step)));
    }
    EXPECT_EQ(coordinator.availableUpdate(), found) << "while downloading, the active manifest";
    engine->onEnd(Result<SignatureCheck>::success(SignatureCheck::verified));
    EXPECT_EQ(coordinator.state(), UpdateState::ready(found));
    EXPECT_EQ(hooks->events, (std::vector<std::string>{"downloadStarted 1.2.0-45", "progress 10", "progress 50",
                                                       "progress 100", "ready 1.2.0-45"}));
}

// A manifest whose identity differs from the active one: the completion still runs, but no hook
// fires and no download call reaches the engine.
TEST_F(CoordinatorTest, DownloadOfAnotherIdentityIsIgnoredSilently) {
    checkAndFind(found);
    hooks->events.clear();
    bool done = false;
    coordinator.downloadUpdate(manifest("9.9", 1), [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(hooks->events.empty());
    EXPECT_EQ(engine->calls.back(), "check");
    EXPECT_EQ(coordinator.state(), UpdateState::updateAvailable(found));
}

// No progress at all before a verified end still gives ready; after install, the completed state
// keeps the manifest, so a second install is accepted.
TEST_F(CoordinatorTest, EmptyVerifiedStreamGoesStraightToReadyAndInstallCompletes) {
    checkAndFind(found);
    downloadVerified(found);
    EXPECT_EQ(coordinator.state(), UpdateState::ready(found));
    coordinator.installUpdate(found);
    EXPECT_EQ(coordinator.state(), UpdateState::installing(found));
    engine->answerInstall(true);
    EXPECT_EQ(coordinator.state(), UpdateState::completed(found, true));
    EXPECT_EQ(hooks->events.back(), "installed 1.2.0-45 relaunched");

    coordinator.installUpdate(found);
    EXPECT_EQ(engine->calls.back(), "install 1.2.0-45") << "the completed state still holds the manifest";
    engine->answerInstall(false);
    EXPECT_EQ(coordinator.state(), UpdateState::completed(found, false));
}

// The verified end of the older download sets ready(found) even though the later check found
// newer; installing newer is refused because it is not the current manifest.
TEST_F(CoordinatorTest, InstallComparesWithTheCurrentManifestOnly) {
    auto newer = manifest("1.3.0", 50);
    checkAndFind(found);
    coordinator.downloadUpdate(found);
    checkAndFind(newer);  // the download of the older one is still running
    engine->onEnd(Result<SignatureCheck>::success(SignatureCheck::verified));
    EXPECT_EQ(coordinator.state(), UpdateState::ready(found));
    auto callsBefore = engine->calls.size();
    coordinator.installUpdate(newer);
    EXPECT_EQ(engine->calls.size(), callsBefore);
    EXPECT_EQ(coordinator.state(), UpdateState::ready(found));
}

// Installing without any download, or after a download whose signature was notChecked, never
// reaches the engine; both give an error state with the named messages.
TEST_F(CoordinatorTest, NothingIsInstalledWithoutACheckedSignature) {
    checkAndFind(found);
    coordinator.installUpdate(found);
    EXPECT_EQ(coordinator.state(), UpdateState::error(UpdateError(StandardUpdateCoordinator::kUnverifiedInstallMessage)));
    EXPECT_TRUE(engine->pendingInstalls.empty());

    coordinator.downloadUpdate(found);
    engine->onEnd(Result<SignatureCheck>::success(SignatureCheck::notChecked));
    EXPECT_EQ(coordinator.state(), UpdateState::error(UpdateError(StandardUpdateCoordinator::kUnverifiedDownloadMessage)));
    EXPECT_EQ(hooks->events.back(), std::string("failed ") + StandardUpdateCoordinator::kUnverifiedDownloadMessage);
    coordinator.installUpdate(found);
    EXPECT_TRUE(engine->pendingInstalls.empty());
}

// A failed download stores its error and notifies failed; a failed install gives an error state
// but keeps the manifest available.
TEST_F(CoordinatorTest, FailedDownloadAndInstallGoThroughTheFailureStep) {
    checkAndFind(found);
    coordinator.downloadUpdate(found);
    engine->onEnd(Result<SignatureCheck>::failure(std::make_exception_ptr(std::runtime_error("disk full"))));
    EXPECT_EQ(coordinator.lastError(), UpdateError("disk full"));
    EXPECT_EQ(hooks->events.back(), "failed disk full");

    downloadVerified(found);
    coordinator.installUpdate(found);
    auto completion = std::move(engine->pendingInstalls.front());
    completion(Result<bool>::failure(std::make_exception_ptr(UpdateError("locked"))));
    EXPECT_EQ(coordinator.state(), UpdateState::error(UpdateError("locked")));
    EXPECT_EQ(coordinator.availableUpdate(), found);
}

// "2.0-beta" differs from "2.0-Beta", so the engine call and hook still happen but the update
// stays available; the exact text clears it and returns to idle.
TEST_F(CoordinatorTest, SkipComparesTheVersionTextCaseSensitively) {
    auto beta = manifest("2.0-Beta", 7);
    checkAndFind(beta);
    coordinator.skipVersion("2.0-beta");
    EXPECT_EQ(coordinator.state(), UpdateState::updateAvailable(beta));
    EXPECT_EQ(engine->calls.back(), "skip 2.0-beta");
    EXPECT_EQ(hooks->events.back(), "skipped 2.0-beta");
    coordinator.skipVersion("2.0-Beta");
    EXPECT_EQ(coordinator.state(), UpdateState::idle());
    EXPECT_FALSE(coordinator.availableUpdate());
}

// Each operation is tried after a fresh check and a failed download: the state and available
// update are cleared, lastError is kept and no hook fires.
TEST_F(CoordinatorTest, EndingOperationsReturnToIdleButKeepTheLastError) {
    using Op = void (StandardUpdateCoordinator::*)(StandardUpdateCoordinator::Done);
    for (Op op : {&StandardUpdateCoordinator::remindMeLater, &StandardUpdateCoordinator::cancelDownload,
                  &StandardUpdateCoordinator::cleanup}) {
        checkAndFind(found);
        coordinator.downloadUpdate(found);
        engine->onEnd(Result<SignatureCheck>::failure(std::make_exception_ptr(std::runtime_error("boom"))));
        auto events = hooks->events.size();
        (coordinator.*op)({});
        EXPECT_EQ(coordinator.state(), UpdateState::idle());
        EXPECT_EQ(coordinator.lastError(), UpdateError("boom"));
        EXPECT_FALSE(coordinator.availableUpdate());
        EXPECT_EQ(hooks->events.size(), events);
    }
}

// Both calls are passed on to the engine, in order, after the earlier check, and the state stays
// as it was.
TEST_F(CoordinatorTest, ConfigurationAndResetChangeNothingHere) {
    checkAndFind(found);
    auto state = coordinator.state();
    coordinator.updateConfiguration(UpdateConfiguration{true, false, false, 3600, UpdateChannel::beta});
    coordinator.resetSkippedVersion();
    EXPECT_EQ(coordinator.state(), state);
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"check", "configure", "resetSkipped"}));
}

// The check completion still waits in the engine's queue when the scope ends; the engine must
// still be freed, so that completion must not own it.
TEST(CoordinatorLifetime, APendingCompletionDoesNotKeepTheCoordinatorAlive) {
    auto hooks = std::make_shared<RecordingHooks>();
    std::weak_ptr<FakeEngine> engineAlive;
    {
        auto engine = std::make_shared<FakeEngine>();
        engineAlive = engine;
        StandardUpdateCoordinator coordinator(engine, hooks);
        coordinator.checkForUpdates(true);
    }
    EXPECT_TRUE(engineAlive.expired());
}

// The answer arrives after the coordinator is destroyed: the caller's completion runs exactly once
// and no hook is notified.
TEST(CoordinatorLifetime, ACompletionAfterTheCoordinatorIsGoneOnlyEndsItsOperation) {
    auto engine = std::make_shared<FakeEngine>();
    auto hooks = std::make_shared<RecordingHooks>();
    int done = 0;
    {
        StandardUpdateCoordinator coordinator(engine, hooks);
        coordinator.checkForUpdates(true, [&done] { ++done; });
    }
    hooks->events.clear();
    engine->answerCheck(manifest("1.2.0", 45));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(hooks->events.empty());
}
