#pragma once

#include "Platform/Date.h"
#include "Platform/Defaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One entry of an update feed, as the updater read it.
struct UpdateFeedItem {
    std::string displayVersion;
    std::string internalVersion;
    std::optional<Date> publicationDate;
    std::optional<std::string> fileAddress;
    std::uint64_t contentLength = 0;
    std::optional<std::string> minimumSystemVersion;
    bool critical = false;
    std::optional<std::string> itemDescription;
    std::optional<std::string> releaseNotesAddress;
    friend bool operator==(const UpdateFeedItem&, const UpdateFeedItem&) = default;
};

struct UpdaterError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
    friend bool operator==(const UpdaterError&, const UpdaterError&) = default;
};

// What the updater asks of, and tells, its owner. Called on the main loop.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    virtual std::string feedAddress() = 0;
    virtual void foundValidUpdate(const UpdateFeedItem& item) = 0;
    // Every check ends here, with the error that ended it, if any.
    virtual void finishedUpdateCycle(const std::optional<UpdaterError>& error) = 0;
};

// A software-update framework: reads the feed, checks in the background or at the user's
// request (then with its own interface for the rest of the cycle). It installs nothing whose
// signature it has not checked against the publisher's key.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    virtual void setDelegate(SoftwareUpdaterDelegate* delegate) = 0;
    // Nothing on success.
    virtual std::optional<UpdaterError> start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    // The user asked: the framework shows its own interface.
    virtual void checkForUpdates() = 0;
    // In the background, showing nothing; the outcome reaches only the delegate.
    virtual void checkForUpdateInformation() = 0;
};

class SimulatedSoftwareUpdater final : public SoftwareUpdater {
public:
    void setDelegate(SoftwareUpdaterDelegate* d) override { delegate = d; }
    std::optional<UpdaterError> start() override {
        ++starts;
        return startError;
    }
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticChecks = enabled; }
    void checkForUpdates() override { ++userChecks; }
    void checkForUpdateInformation() override { ++backgroundChecks; }

    // What the framework would report; delivered to the delegate at once.
    void reportFoundUpdate(const UpdateFeedItem& item) { delegate->foundValidUpdate(item); }
    void reportCycleEnd(const std::optional<UpdaterError>& error) { delegate->finishedUpdateCycle(error); }

    SoftwareUpdaterDelegate* delegate = nullptr;
    std::optional<UpdaterError> startError;
    bool canCheck = true;
    bool automaticChecks = true;
    int starts = 0;
    int userChecks = 0;
    int backgroundChecks = 0;
};

// The host has no feed configured yet: it starts, keeps the automatic-check setting in the
// user defaults, and can never check, so it never downloads or installs anything.
class UnconfiguredSoftwareUpdater final : public SoftwareUpdater {
public:
    static constexpr const char* kAutomaticChecksKey = "automaticUpdateChecks";

    explicit UnconfiguredSoftwareUpdater(Defaults& defaults) : defaults_(defaults) {}

    void setDelegate(SoftwareUpdaterDelegate*) override {}
    std::optional<UpdaterError> start() override { return std::nullopt; }
    bool canCheckForUpdates() const override { return false; }
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override {}
    void checkForUpdateInformation() override {}

private:
    Defaults& defaults_;
};

}  // namespace platform
