/*
 * Builds the sidebar column. Cells are inserted above a trailing stretch so they pack at the top,
 * and each cell's click passes its section id to the owner's callback. cells_ and ids_ run in
 * parallel, one entry per shown cell, so setSelectedID matches them by position.
 */
#include "SettingsKitUI/SettingsSidebar.h"

#include "SettingsKitUI/SettingsSidebarCell.h"

#include <QVBoxLayout>

#include <cmath>

namespace settingskitui {

SettingsSidebar::SettingsSidebar(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setFixedWidth(int(kWidth));
    // The stretch goes in first; insertWidget with a running index then places each cell above it.
    layout_->addStretch(1);
    setMetrics(12, 4);
}

void SettingsSidebar::setMetrics(double sidePadding, double rowGap) {
    const int side = int(std::lround(sidePadding));
    layout_->setContentsMargins(side, int(kTopInset), side, 0);
    layout_->setSpacing(int(std::lround(rowGap)));
}

void SettingsSidebar::setSections(const settingskit::SettingsSectionList& sections, const std::string& selectedID) {
    // Deleting a cell also takes it out of the layout, so the next build starts again at index 0.
    for (SettingsCell* cell : cells_) delete cell;
    cells_.clear();
    ids_.clear();
    int index = 0;
    for (const auto& section : sections) {
        // Null sections are skipped, so positions in cells_ need not match positions in the
        // section list.
        if (!section) continue;
        const std::string id = section->id();
        auto* cell = new SettingsCell(section->title(), section->icon(), id == selectedID, this);
        // The id is captured by value, so the callback stays valid after sections is gone.
        connect(cell, &QAbstractButton::clicked, this, [this, id] {
            if (onClicked_) onClicked_(id);
        });
        layout_->insertWidget(index++, cell);
        cells_.push_back(cell);
        ids_.push_back(id);
    }
}

void SettingsSidebar::setSelectedID(const std::string& selectedID) {
    for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->setSelected(ids_[i] == selectedID);
}

}  // namespace settingskitui
