#include "Orvane/Settings/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace orvane::settings {

std::vector<std::string> nameFilters(const std::vector<FileType>& types) {
    if (types.empty()) return {};
    std::vector<std::string> filters;
    std::string all;
    std::string descriptions;
    for (const auto& type : types) {
        all += (all.empty() ? "*." : " *.") + type.extension;
        descriptions += (descriptions.empty() ? "" : " or ") + type.description;
    }
    filters.push_back(descriptions + " (" + all + ")");
    if (types.size() > 1) {
        for (const auto& type : types) filters.push_back(type.description + " (*." + type.extension + ")");
    }
    return filters;
}

namespace {

QStringList qtFilters(const std::vector<FileType>& types) {
    QStringList list;
    for (const auto& filter : nameFilters(types)) list << QString::fromStdString(filter);
    return list;
}

// The message has no place of its own in Qt's dialog: it goes into the title bar after the
// title, so the user still reads it.
QString caption(const std::string& title, const std::string& message) {
    return message.empty() ? QString::fromStdString(title) : QString::fromStdString(title + " \u2014 " + message);
}

std::optional<std::string> run(QFileDialog& dialog) {

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front().toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::chooseSaveLocation(const SaveDialogOptions& options) {
    // Opens in the home folder, not wherever the application happened to be started from.
    QFileDialog dialog(QApplication::activeWindow(), caption(options.title, options.message), QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, false);
    dialog.setOption(QFileDialog::ReadOnly, !options.canCreateFolders);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
    dialog.setNameFilters(qtFilters(options.allowedTypes));
    if (!options.allowedTypes.empty()) dialog.setDefaultSuffix(QString::fromStdString(options.allowedTypes.front().extension));
    dialog.selectFile(QString::fromStdString(options.defaultFileName));
    return run(dialog);
}

std::optional<std::string> QtFileDialogs::chooseFileToOpen(const OpenDialogOptions& options) {
    // Opens in the home folder, not wherever the application happened to be started from.
    QFileDialog dialog(QApplication::activeWindow(), caption(options.title, options.message), QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
    dialog.setNameFilters(qtFilters(options.allowedTypes));
    return run(dialog);
}

}  // namespace orvane::settings
