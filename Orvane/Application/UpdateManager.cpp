/*
 * Connects the software updater to observable state. Construction makes this object the updater's
 * delegate and starts it. checkForUpdates and setAutomaticChecksEnabled first retry a start that
 * failed. The updater answers through foundValidUpdate and finishedUpdateCycle, which set state_
 * and lastError_. A repeating main-loop timer drives background probes, and the destructor cancels
 * it before clearing the delegate.
 */
#include "Orvane/Application/UpdateManager.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <charconv>
#include <limits>
#include <memory>

namespace orvane {

namespace {

updatekit::UpdateError updateErrorFrom(const platform::UpdaterError& error) {
    // The description serves both as the user-facing message and inside the system error.
    return updatekit::UpdateError(error.localizedDescription,
                                  updatekit::SystemError{error.domain, error.code, error.localizedDescription, {}});
}

updatekit::Date updateDate(platform::Date date) {
    // duration_cast truncates toward zero when system_clock's tick is coarser than a nanosecond.
    return updatekit::Date(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::nanoseconds(date.nanosSinceEpoch)));
}

}  // namespace

std::string mediumDateShortTimeText(platform::Date date) {
    // One formatter for the process, made on first use.
    static const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    // Without a formatter the ISO 8601 text is used instead.
    if (!formatter) return platform::iso8601String(date);
    icu::UnicodeString text;
    // UDate counts milliseconds as a double; for example, 1'500'000 ns becomes 1.5 ms.
    formatter->format(UDate(double(date.nanosSinceEpoch) / 1e6), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

OrvaneUpdateManager::OrvaneUpdateManager(platform::SoftwareUpdater& updater, platform::MainLoop& loop,
                                         std::string feedAddress)
    : updater_(updater), loop_(loop), feedAddress_(std::move(feedAddress)) {
    updater_.setDelegate(this);
    start();
}

OrvaneUpdateManager::~OrvaneUpdateManager() {
    cancelTimer();
    updater_.setDelegate(nullptr);
}

platform::Date OrvaneUpdateManager::now() const { return platform::Date{loop_.clock().wallNanos()}; }

void OrvaneUpdateManager::start() {
    // A second start after a success does nothing. A failed start stores its error and leaves
    // isInitialized_ false, so the next call tries again.
    if (isInitialized_.get()) return;
    if (auto error = updater_.start()) {
        lastError_.set(updateErrorFrom(*error));
        return;
    }
    isInitialized_.set(true);
    lastError_.set(std::nullopt);
    scheduleProactiveChecks();
}

void OrvaneUpdateManager::checkForUpdates() {
    if (!isInitialized_.get()) {
        start();
        // Still not initialised means start failed, and its error is already in lastError_.
        if (!isInitialized_.get()) return;
    }
    if (!updater_.canCheckForUpdates()) {
        lastError_.set(updatekit::UpdateError(kUnavailableMessage));
        return;
    }
    lastError_.set(std::nullopt);
    // The date and the checking state are set before the updater is called, so a delegate answer
    // that arrives during the call is not overwritten afterwards.
    lastCheckDate_.set(now());
    state_.set(updatekit::UpdateState::checking());
    updater_.checkForUpdates();
}

void OrvaneUpdateManager::setAutomaticChecksEnabled(bool enabled) {
    if (!isInitialized_.get()) {
        start();
        if (!isInitialized_.get()) return;
    }
    updater_.setAutomaticallyChecksForUpdates(enabled);
    lastError_.set(std::nullopt);
    // Enabling probes at once and restarts the six-hour timer; disabling only stops the timer.
    if (enabled) scheduleProactiveChecks();
    else cancelTimer();
}

std::string OrvaneUpdateManager::lastCheckDescription() const {
    const auto& date = lastCheckDate_.get();
    return date ? mediumDateShortTimeText(*date) : "Never";
}

void OrvaneUpdateManager::cancelTimer() {
    if (timer_) loop_.cancel(timer_);
    // Cleared even when nothing was scheduled, so hasProactiveCheckTimer reads false.
    timer_ = {};
}

void OrvaneUpdateManager::scheduleProactiveChecks() {
    cancelTimer();
    // The old timer is cancelled first, so repeated calls never leave two timers running.
    if (!isInitialized_.get() || !updater_.automaticallyChecksForUpdates()) return;
    probeForUpdates();
    // Cancelled with the manager, so a firing never reaches a manager that is gone.
    timer_ = loop_.postRepeating(kProactiveCheckInterval, [this] { probeForUpdates(); });
}

void OrvaneUpdateManager::probeForUpdates() {
    if (!isInitialized_.get() || !updater_.automaticallyChecksForUpdates() || !updater_.canCheckForUpdates() ||
        state_.get().kind() == updatekit::UpdateState::Kind::updateAvailable) {
        return;
    }
    state_.set(updatekit::UpdateState::checking());
    lastCheckDate_.set(now());
    // Background probes use the information-only check, so any result comes back only through the
    // delegate callbacks.
    updater_.checkForUpdateInformation();
}

std::string OrvaneUpdateManager::feedAddress() { return feedAddress_; }

void OrvaneUpdateManager::foundValidUpdate(const platform::UpdateFeedItem& item) {
    lastError_.set(std::nullopt);
    state_.set(updatekit::UpdateState::updateAvailable(makeManifest(item)));
}

void OrvaneUpdateManager::finishedUpdateCycle(const std::optional<platform::UpdaterError>& error) {
    if (!error) {
        // A successful cycle returns to idle only from checking, so an updateAvailable state set
        // by foundValidUpdate stays.
        if (state_.get().kind() == updatekit::UpdateState::Kind::checking) state_.set(updatekit::UpdateState::idle());
        return;
    }
    lastError_.set(updateErrorFrom(*error));
    // Each observable gets its own converted error.
    state_.set(updatekit::UpdateState::error(updateErrorFrom(*error)));
}

std::int64_t OrvaneUpdateManager::buildNumberFromInternalVersion(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    // from_chars takes a minus sign but no plus sign.
    std::string_view number = text.front() == '-' ? text : digits;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    return value;
}

updatekit::UpdateManifest OrvaneUpdateManager::makeManifest(const platform::UpdateFeedItem& item) {
    updatekit::UpdateManifest manifest;
    manifest.version = item.displayVersion;
    manifest.buildNumber = buildNumberFromInternalVersion(item.internalVersion);
    if (item.publicationDate) manifest.releaseDate = updateDate(*item.publicationDate);
    manifest.downloadURL = item.fileAddress;
    // A length beyond the signed range is kept as the largest size that fits.
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // For example, a length of 2^63 becomes 2^63 - 1.
    manifest.fileSize = std::int64_t(std::min(item.contentLength, largest));
    manifest.minimumSystemVersion = item.minimumSystemVersion;
    manifest.critical = item.critical;
    manifest.channel = updatekit::UpdateChannel::stable;
    // A missing description becomes empty notes, used in both text fields.
    std::string notes = item.itemDescription.value_or("");
    manifest.releaseNotes = updatekit::ReleaseNotes{notes, std::nullopt, notes, item.releaseNotesAddress};
    return manifest;
}

}  // namespace orvane
