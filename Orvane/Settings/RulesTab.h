#pragma once

// The Rules tab: one card per behaviour, in the model's order, and the symbol layer editor
// right below the symbol-hold card while that behaviour has bindings. It keeps no copy of the
// configuration: every change notice of the model re-reads it (at most once per loop turn),
// and every control calls a model operation at once. "Select Apps" presents the app exclusion
// sheet for that behaviour, window-modal over the tab's window.

#include "ComponentKit/Display/InlineBanner.h"
#include "ComponentKit/Environment.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/AppExclusionSheet.h"
#include "Orvane/Settings/BehaviorCard.h"
#include "Orvane/Settings/SymbolLayerEditor.h"
#include "Platform/Workspace.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace orvane::settings {

class RulesTab final : public QWidget {
    Q_OBJECT

public:
    // The model and the workspace (whose applications the exclusion sheet offers) must outlive
    // the tab.
    RulesTab(OrvaneAppModel& model, const platform::Workspace& workspace, QWidget* parent = nullptr);
    ~RulesTab() override;

    // The cards in the order shown.
    std::vector<BehaviorCard*> cards() const;
    BehaviorCard* card(const platform::Uuid& id) const;
    // The editor below the symbol-hold card, or null when none is shown.
    SymbolLayerEditor* symbolLayerEditor() const;
    // Every entry of the tab's stack, top to bottom.
    std::vector<QWidget*> entries() const;
    // Above the cards, when the desktop has something to say of the frontmost application:
    // that it tells no program (a Wayland desktop with no source), or the one step it asks for
    // (GNOME's extension), with its button. Null when the host cannot say; hidden when all is well.
    componentkit::InlineBanner* desktopNotice() const { return desktopNotice_; }

    // The behaviour whose exclusion sheet is open, and the sheet.
    std::optional<platform::Uuid> scopeEditor() const { return scopeEditor_; }
    AppExclusionSheet* exclusionSheet() const { return sheet_; }
    void openExclusionSheet(const platform::Uuid& id);

    // Reads the model again now.
    void redraw();

private:
    BehaviorCardContent cardContent(const RemapBehaviorDescriptor& descriptor);
    void scheduleRedraw();
    void showDesktopNotice();

    OrvaneAppModel& model_;
    const platform::Workspace& workspace_;
    QVBoxLayout* stack_;
    componentkit::InlineBanner* desktopNotice_ = nullptr;
    std::vector<Subscription> subscriptions_;
    bool redrawPending_ = false;
    // Kept by behaviour id, so a redraw keeps each card's widgets and the editor's selection.
    std::map<platform::Uuid, BehaviorCard*> cards_;
    std::map<platform::Uuid, SymbolLayerEditor*> editors_;
    std::vector<QWidget*> order_;
    std::optional<platform::Uuid> scopeEditor_;
    QPointer<AppExclusionSheet> sheet_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::settings
