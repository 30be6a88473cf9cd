#pragma once

// The file panels of the settings screens behind a seam, so that tests choose (or cancel)
// without a real dialog.

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace orvane::settings {

// A kind of file a panel offers, by its file-name extension (without the dot).
struct FileType {
    std::string description;
    std::string extension;
    friend bool operator==(const FileType&, const FileType&) = default;
};

struct SaveDialogOptions {
    std::string title;
    std::string message;
    std::string prompt;
    std::string defaultFileName;
    std::vector<FileType> allowedTypes;
    bool canCreateFolders = true;
};

struct OpenDialogOptions {
    std::string title;
    std::string message;
    std::string prompt;
    std::vector<FileType> allowedTypes;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's path, or none when the user cancelled.
    virtual std::optional<std::string> chooseSaveLocation(const SaveDialogOptions& options) = 0;
    // One existing file (never a folder), or none when the user cancelled.
    virtual std::optional<std::string> chooseFileToOpen(const OpenDialogOptions& options) = 0;
};

// Modal Qt file dialogs over the active window.
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<std::string> chooseSaveLocation(const SaveDialogOptions& options) override;
    std::optional<std::string> chooseFileToOpen(const OpenDialogOptions& options) override;
};

// Name filters for a Qt dialog: one that takes every allowed type first, then one per type.
std::vector<std::string> nameFilters(const std::vector<FileType>& types);

}  // namespace orvane::settings
