/*
 * A non-modal dialog that is the user-facing side of the updater: each show… call first clears
 * whichever callback no longer applies, then lays out one of three pages (offer, downloading,
 * message) and brings the window forward. The offer page keeps the choice callback until a button
 * or Escape answers it. The downloading page keeps the cancel callback until Cancel or Escape uses
 * it. Answers reach the updater through answer() and reject(), which each take their callback out
 * of its field before calling it, so it fires at most once.
 */
#include "Orvane/App/UpdateWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

// Plain text format, so a version, path or error string is shown as written and never read as rich
// text; selectable so the user can copy it.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Auto-default is off so that moving focus between buttons does not change which one Enter
// presses; showPage alone picks the default.
QPushButton* button(const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setAccessibleName(QString::fromUtf8(text));
    b->setAutoDefault(false);
    return b;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Begins on an empty message page, so until a show… call arrives only the OK button is visible.
UpdateWindow::UpdateWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("updateWindow");
    setWindowTitle(QString::fromUtf8(kTitle));
    setAccessibleName(QStringLiteral("Orvane Software Update"));
    setModal(false);
    setMinimumWidth(460);

    heading_ = plainLabel(this);
    heading_->setObjectName("updateHeading");
    QFont headingFont = heading_->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading_->setFont(headingFont);
    message_ = plainLabel(this);
    message_->setObjectName("updateMessage");

    notesLabel_ = new QLabel(QStringLiteral("Release notes:"), this);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("updateReleaseNotes");
    notes_->setReadOnly(true);
    notes_->setTabChangesFocus(true);
    notes_->setAccessibleName(QStringLiteral("Release notes"));
    notes_->setMinimumHeight(160);
    notesLabel_->setBuddy(notes_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("updateProgress");
    progress_->setAccessibleName(QStringLiteral("Download progress"));
    progress_->setTextVisible(true);

    skip_ = button("Skip This Version", this);
    remind_ = button("Remind Me Later", this);
    download_ = button("Download", this);
    cancel_ = button("Cancel", this);
    close_ = button("OK", this);
    // Download leaves the window open, because the updater is expected to follow with
    // showDownloadProgress; the other answers hide it inside answer().
    connect(skip_, &QPushButton::clicked, this, [this] { answer(UpdateChoice::skipThisVersion); });
    connect(remind_, &QPushButton::clicked, this, [this] { answer(UpdateChoice::remindMeLater); });
    connect(download_, &QPushButton::clicked, this, [this] { answer(UpdateChoice::download); });
    // Cancel goes through reject(), the same path as Escape and the window's close button, so all
    // three stop a download alike.
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(close_, &QPushButton::clicked, this, [this] { hide(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skip_);
    buttons->addStretch();
    buttons->addWidget(remind_);
    buttons->addWidget(download_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    column->addWidget(heading_);
    column->addWidget(message_);
    column->addWidget(notesLabel_);
    column->addWidget(notes_, 1);
    column->addWidget(progress_);
    column->addSpacing(4);
    column->addLayout(buttons);

    // Tab runs from the notes to Skip, Remind Me Later and then Download; notes_ passes Tab on
    // rather than inserting it.
    setTabOrder(notes_, skip_);
    setTabOrder(skip_, remind_);
    setTabOrder(remind_, download_);
    showPage(Page::message, {}, {});
}

// Every call rewrites the visibility of every control, so no earlier page leaves a stray button
// behind; an empty message hides its label instead of leaving a gap.
void UpdateWindow::showPage(Page page, const QString& heading, const QString& message) {
    heading_->setText(heading);
    heading_->setAccessibleName(heading);
    message_->setText(message);
    message_->setAccessibleName(message);
    message_->setVisible(!message.isEmpty());
    const bool offer = page == Page::offer;
    notesLabel_->setVisible(offer);
    notes_->setVisible(offer);
    skip_->setVisible(offer);
    remind_->setVisible(offer);
    download_->setVisible(offer);
    progress_->setVisible(page == Page::downloading);
    cancel_->setVisible(page == Page::downloading);
    close_->setVisible(page == Page::message);
    // Enter presses Download on an offer, Cancel while downloading and OK on a message page.
    QPushButton* main = offer ? download_ : page == Page::downloading ? cancel_ : close_;
    for (QPushButton* b : {download_, cancel_, close_}) b->setDefault(b == main);
    // Wrapped labels take the height they need at the window's width, and no more.
    layout()->activate();
    // Width is at least 460; the height is then the layout's height for that width, so a long path
    // or error that wraps to five lines gets five lines.
    const int width = std::max(minimumWidth(), sizeHint().width());
    resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
}

void UpdateWindow::present() {
    show();
    raise();
    activateWindow();
}

// A new offer drops any cancel callback left from an earlier download, so Escape now means Remind
// Me Later and not Cancel.
void UpdateWindow::showUpdateFound(const UpdateOffer& offer, std::function<void(UpdateChoice)> choose) {
    choose_ = std::move(choose);
    cancelDownload_ = nullptr;
    QString heading = offer.critical ? QStringLiteral("A critical update to Orvane is available")
                                     : QStringLiteral("A new version of Orvane is available");
    showPage(Page::offer, heading,
             QStringLiteral("Orvane %1 is ready to download. You have version %2.")
                 .arg(text(offer.displayVersion), text(offer.currentVersion)));
    notes_->setPlainText(offer.releaseNotes.empty() ? QStringLiteral("No release notes were given.")
                                                    : text(offer.releaseNotes));
    present();
    download_->setFocus();
}

void UpdateWindow::showUpToDate(const std::string& currentVersion) {
    choose_ = nullptr;
    cancelDownload_ = nullptr;
    showPage(Page::message, QStringLiteral("Orvane is up to date"),
             QStringLiteral("Version %1 is the newest version available.").arg(text(currentVersion)));
    present();
    close_->setFocus();
}

void UpdateWindow::showDownloadProgress(const std::string& displayVersion, std::int64_t received, std::int64_t total,
                                        std::function<void()> cancel) {
    choose_ = nullptr;
    cancelDownload_ = std::move(cancel);
    // The page is laid out and focused only on the first update, or after the window was hidden;
    // later updates move only the bar, so focus and size stay put while the download runs.
    const bool first = !progress_->isVisible() || !isVisible();
    if (first) {
        showPage(Page::downloading, QStringLiteral("Downloading Orvane %1").arg(text(displayVersion)),
                 QStringLiteral("The download is checked against Orvane's signature before it is opened."));
        present();
        cancel_->setFocus();
    }
    // Kibibytes keep the bar's range within an int for any allowed size.
    progress_->setRange(0, int(std::max<std::int64_t>(1, total / 1024)));
    // For total 5,000,000 and received 2,500,000 the range is 0 to 4882 and the value is 2441. A
    // total under 1024 gives a range of 1 and a value of 0, and received is capped at total so the
    // bar never overruns.
    progress_->setValue(int(std::min(received, total) / 1024));
}

void UpdateWindow::showDownloadOpened(const std::string& displayVersion, const std::string& path) {
    choose_ = nullptr;
    cancelDownload_ = nullptr;
    showPage(Page::message, QStringLiteral("Orvane %1 was downloaded").arg(text(displayVersion)),
             QStringLiteral("Its signature is genuine. It was opened with your software installer to finish the "
                            "update:\n%1")
                 .arg(text(path)));
    present();
    close_->setFocus();
}

void UpdateWindow::showError(const std::string& errorMessage) {
    choose_ = nullptr;
    cancelDownload_ = nullptr;
    showPage(Page::message, QStringLiteral("The update did not succeed"), text(errorMessage));
    present();
    close_->setFocus();
}

void UpdateWindow::dismiss() {
    choose_ = nullptr;
    cancelDownload_ = nullptr;
    hide();
}

// The callback is taken out before it runs, so a second click cannot answer twice, and a show…
// call made from inside the callback can store a new one without it being cleared afterwards.
void UpdateWindow::answer(UpdateChoice choice) {
    auto choose = std::move(choose_);
    choose_ = nullptr;
    if (choice != UpdateChoice::download) hide();
    if (choose) choose(choice);
}

// While an offer is waiting, closing the window counts as Remind Me Later, so the updater is
// always answered. Otherwise it cancels any download in progress, and with neither pending it only
// hides.
void UpdateWindow::reject() {
    if (choose_) {
        answer(UpdateChoice::remindMeLater);
        return;
    }
    // The cancel callback is cleared and the window hidden before the callback runs, so whatever
    // the updater shows in reply is not hidden or cancelled again.
    auto cancel = std::move(cancelDownload_);
    cancelDownload_ = nullptr;
    hide();
    if (cancel) cancel();
}

}  // namespace orvane
