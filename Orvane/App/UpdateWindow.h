#pragma once

// The updater's own window: the update it found with its release notes and the three answers,
// the download's progress, "up to date", and errors. Standard widgets in the desktop's
// palette, every control reachable with Tab and named for screen readers.

#include "Orvane/Application/Updates/UpdateUserDriver.h"

#include <QDialog>


#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orvane {

class UpdateWindow final : public QDialog, public UpdateUserDriver {
public:
    static constexpr const char* kTitle = "Software Update";

    explicit UpdateWindow(QWidget* parent = nullptr);

    void showUpdateFound(const UpdateOffer& offer, std::function<void(UpdateChoice)> choose) override;
    void showUpToDate(const std::string& currentVersion) override;
    void showDownloadProgress(const std::string& displayVersion, std::int64_t received, std::int64_t total,
                              std::function<void()> cancel) override;
    void showDownloadOpened(const std::string& displayVersion, const std::string& path) override;
    void showError(const std::string& message) override;
    void dismiss() override;

    QLabel* heading() const { return heading_; }
    QLabel* message() const { return message_; }
    QPlainTextEdit* releaseNotes() const { return notes_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* remindButton() const { return remind_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }

    // Escape and the window's close button: Remind Me Later for an offer, Cancel for a download.
    void reject() override;

private:
    enum class Page { offer, downloading, message };
    void showPage(Page page, const QString& heading, const QString& message);
    void answer(UpdateChoice choice);
    void present();

    QLabel* heading_;
    QLabel* message_;
    QLabel* notesLabel_;
    QPlainTextEdit* notes_;
    QProgressBar* progress_;
    QPushButton* skip_;
    QPushButton* remind_;
    QPushButton* download_;
    QPushButton* cancel_;
    QPushButton* close_;
    std::function<void(UpdateChoice)> choose_;
    std::function<void()> cancelDownload_;
};

}  // namespace orvane
