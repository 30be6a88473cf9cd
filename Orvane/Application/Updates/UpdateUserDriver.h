#pragma once

// The updater's own window, as the updater sees it: what it shows during a check the user
// asked for, and the answers it takes back. The window is made by the application shell.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct UpdateOffer {
    std::string displayVersion;
    std::string currentVersion;
    // Shown as plain text, never as markup.
    std::string releaseNotes;
    bool critical = false;
    friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};

enum class UpdateChoice { download, skipThisVersion, remindMeLater };

class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    // `choose` is called at most once; closing the window counts as Remind Me Later.
    virtual void showUpdateFound(const UpdateOffer& offer, std::function<void(UpdateChoice)> choose) = 0;
    virtual void showUpToDate(const std::string& currentVersion) = 0;
    // `cancel` stops the download; closing the window does the same.
    virtual void showDownloadProgress(const std::string& displayVersion, std::int64_t received, std::int64_t total,
                                      std::function<void()> cancel) = 0;
    // The verified file went to the desktop's opener.
    virtual void showDownloadOpened(const std::string& displayVersion, const std::string& path) = 0;
    virtual void showError(const std::string& message) = 0;
    // Closes the window and forgets every callback it was given.
    virtual void dismiss() = 0;
};

}  // namespace orvane
