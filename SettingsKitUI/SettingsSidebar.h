#pragma once

// The settings window's sidebar: one SettingsCell per section, in order, pushed to the top. A
// row counts as selected when its section's id equals the selected id, so two sections with
// the same id are both drawn selected. The sidebar never selects by itself: a click is
// reported through onClicked and the owner passes the new selection back in.

#include "SettingsKit/SettingsConfiguration.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace settingskitui {

class SettingsCell;

class SettingsSidebar final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 180;
    static constexpr double kTopInset = 56;  // room for the window buttons above the first row

    explicit SettingsSidebar(QWidget* parent = nullptr);

    // Replaces every row.
    void setSections(const settingskit::SettingsSectionList& sections, const std::string& selectedID);
    void setSelectedID(const std::string& selectedID);
    // The side padding and the gap between rows, given by the owner.
    void setMetrics(double sidePadding, double rowGap);

    // Called with the section id of a clicked row.
    void setOnClicked(std::function<void(const std::string&)> onClicked) { onClicked_ = std::move(onClicked); }

    const std::vector<SettingsCell*>& cells() const { return cells_; }

private:
    QVBoxLayout* layout_;
    std::vector<SettingsCell*> cells_;
    std::vector<std::string> ids_;
    std::function<void(const std::string&)> onClicked_;
};

}  // namespace settingskitui
