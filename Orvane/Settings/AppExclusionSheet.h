#pragma once

// The sheet in which the user picks the applications where one behaviour is switched off.
// It is window-modal over the settings window and built afresh for each showing, so it
// starts from the exclusions it is given, an empty search and an empty list; each time it
// comes on screen it scans the workspace once, on a later turn of the loop. It never touches
// the model: Save hands the new list to its callback, Cancel hands back nothing.

#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"
#include "Orvane/Settings/ApplicationCatalogue.h"
#include "Platform/MainLoop.h"
#include "Platform/SystemAppearance.h"
#include "Platform/Workspace.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace componentkit {
class Button;
class ControlRow;
class ControlSection;
class ControlToggle;
class SearchBar;
}  // namespace componentkit

namespace orvane::settings {

struct ExclusionSheetLook {
    double width = 0;
    double height = 0;
    double inset = 0;         // on every edge
    double spacing = 0;       // between header, search and list
    double headerSpacing = 0;
    double titleSpacing = 0;  // between title and subtitle
    componentkit::Font titleFont;
    componentkit::Font subtitleFont;
    componentkit::Font emptyFont;
    componentkit::Color windowBase;  // the sheet's own opaque window, in the current scheme
    componentkit::Color background;  // over it
    // One row: the icon's square side, the gaps, and its two lines.
    double iconSide = 0;
    double iconCornerRadius = 0;
    double rowSpacing = 0;
    componentkit::Font nameFont;
    componentkit::Font identifierFont;
    friend bool operator==(const ExclusionSheetLook&, const ExclusionSheetLook&) = default;
};

ExclusionSheetLook exclusionSheetLook(const componentkit::SpacingScale& spacing,
                                      const componentkit::TypographyScale& typography, double cornerRadius,
                                      platform::ColorScheme scheme);

// The subtitle under "Exclude Apps".
std::string exclusionSheetSubtitle(const std::string& ruleName);

class AppExclusionSheet final : public QDialog {
    Q_OBJECT

public:
    using SaveAction = std::function<void(const std::vector<std::string>&)>;

    // The workspace and the loop must outlive the sheet.
    AppExclusionSheet(std::string ruleName, const std::vector<std::string>& initialSelectedBundleIDs, SaveAction onSave,
                      const platform::Workspace& workspace, platform::MainLoop& loop, QWidget* parent = nullptr);
    ~AppExclusionSheet() override;

    const std::vector<InstalledAppItem>& installedApps() const { return installedApps_; }
    std::vector<InstalledAppItem> shownApps() const { return filteredApps(installedApps_, searchText_); }
    const std::set<std::string>& selectedBundleIDs() const { return selected_; }
    const std::string& searchText() const { return searchText_; }
    void setSearchText(const std::string& text);
    // The row's switch, or null when the application has no row shown now.
    componentkit::ControlToggle* toggle(const std::string& bundleID) const;
    // True while the list area says "No apps found".
    bool showsEmptyState() const;

    componentkit::SearchBar* searchBar() const { return search_; }
    componentkit::Button* saveButton() const { return save_; }
    componentkit::Button* cancelButton() const { return cancel_; }
    ExclusionSheetLook look();

    void save();
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        componentkit::ControlRow* row = nullptr;
        componentkit::ControlToggle* toggle = nullptr;
    };
    void scan();
    void rebuildRows();
    void applyFilter();

    std::string ruleName_;
    SaveAction onSave_;
    const platform::Workspace& workspace_;
    platform::MainLoop& loop_;
    std::string searchText_;
    std::vector<InstalledAppItem> installedApps_;
    std::set<std::string> selected_;

    componentkit::EnvReader* env_;
    componentkit::SearchBar* search_;
    componentkit::Button* cancel_;
    componentkit::Button* save_;
    QStackedWidget* listArea_;
    QScrollArea* scroll_;
    componentkit::ControlSection* section_ = nullptr;
    QWidget* emptyState_;
    std::map<std::string, Row> rows_;
    // Scans queued on the loop hold this weakly and do nothing once the sheet is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace orvane::settings
