#pragma once

// The symbol layer editor: which home-row key types which symbol when held. An on-screen
// keyboard marks the bound keys and highlights the selected one; below it one row per binding
// (key cap, arrow, symbol menu) and "Reset to Preset". It never touches the model: edits go
// out through its two actions, and the new bindings come back through setBindings(). Its only
// state is the selected key, kept across binding changes while that key stays bound.

#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/SpacingScale.h"
#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/SymbolHolds.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace componentkit {
class Button;
}
namespace settingskitui {
class SettingsMenuSelector;
}
namespace hotkeykit {
class KeyboardKeyView;
class KeyboardMappingView;
}

namespace orvane::settings {

// The selection after the bindings changed: none for no bindings, else the present key while
// some binding has it, else the first binding's key.
std::optional<hotkeykit::KeyCode> syncedSelection(std::optional<hotkeykit::KeyCode> selected,
                                                  const std::vector<SymbolHoldBinding>& bindings);

// The mark a bound key carries on the keyboard.
struct SymbolKeyMark {
    hotkeykit::KeyCode keyCode = hotkeykit::KeyCode::a;
    std::string title;     // "Output " and the symbol's character
    std::string subtitle;  // "Symbol layer"
    friend bool operator==(const SymbolKeyMark&, const SymbolKeyMark&) = default;
};
std::vector<SymbolKeyMark> symbolKeyMarks(const std::vector<SymbolHoldBinding>& bindings);

struct SymbolRowLook {
    double paddingH = 0;
    double paddingV = 0;
    double spacing = 0;
    double cornerRadius = 0;
    componentkit::Color fill;
    friend bool operator==(const SymbolRowLook&, const SymbolRowLook&) = default;
};
SymbolRowLook symbolRowLook(const componentkit::SpacingScale& spacing, double cornerRadius, bool isSelected);

// One binding: the key's cap, an arrow, the symbol menu. A click anywhere outside the menu
// selects the row.
class SymbolMappingRow final : public QWidget {
    Q_OBJECT

public:
    SymbolMappingRow(SymbolHoldBinding binding, bool isSelected, std::function<void(const std::string&)> onSetSymbol,
                     std::function<void()> onSelect, QWidget* parent = nullptr);

    const SymbolHoldBinding& binding() const { return binding_; }
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);
    SymbolRowLook look();
    hotkeykit::KeyboardKeyView* keyCap() const { return keyCap_; }
    settingskitui::SettingsMenuSelector* symbolMenu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SymbolHoldBinding binding_;
    bool isSelected_;
    std::function<void()> onSelect_;
    componentkit::EnvReader* env_;
    hotkeykit::KeyboardKeyView* keyCap_;
    settingskitui::SettingsMenuSelector* menu_;
};

class SymbolLayerEditor final : public QWidget {
    Q_OBJECT

public:
    using SetSymbolAction = std::function<void(hotkeykit::KeyCode, const std::string&)>;

    SymbolLayerEditor(std::vector<SymbolHoldBinding> bindings, SetSymbolAction onSetSymbolBinding,
                      std::function<void()> onResetSymbolBindings, QWidget* parent = nullptr);

    // New bindings from the model; the selection follows them.
    void setBindings(std::vector<SymbolHoldBinding> bindings);
    void setActions(SetSymbolAction onSetSymbolBinding, std::function<void()> onResetSymbolBindings);
    const std::vector<SymbolHoldBinding>& bindings() const { return bindings_; }

    std::optional<hotkeykit::KeyCode> selectedSource() const { return selected_; }
    // What a tap on a keyboard key does: select it, bound or not.
    void tapKey(hotkeykit::KeyCode key);

    const std::vector<SymbolMappingRow*>& rows() const { return rows_; }
    componentkit::Button* resetButton() const { return reset_; }
    hotkeykit::KeyboardMappingView* keyboard() const { return keyboard_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void select(std::optional<hotkeykit::KeyCode> key);
    void rebuildRows();
    void orderRowsForTab();
    // The keyboard takes its marks when made: a change of bindings makes a new one.
    void replaceKeyboard();
    void updateKeyboard();

    std::vector<SymbolHoldBinding> bindings_;
    SetSymbolAction onSetSymbolBinding_;
    std::function<void()> onResetSymbolBindings_;
    std::optional<hotkeykit::KeyCode> selected_;
    bool appeared_ = false;

    hotkeykit::KeyboardMappingView* keyboard_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<SymbolMappingRow*> rows_;
    componentkit::Button* reset_ = nullptr;
};

}  // namespace orvane::settings
