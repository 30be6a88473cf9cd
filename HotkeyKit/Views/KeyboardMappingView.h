#pragma once

// An on-screen keyboard for editing key mappings. It draws a KeyboardLayout with caps that
// scale with the width given, marks every mapped key, selects a key on a click, and can show
// a legend of the mapped keys and a panel to assign or clear the selected key's action. It
// owns no mapping data: the caller passes the mappings and actions in, hears of taps,
// assignments and clearing through callbacks, and owns the selection.
//
//   auto* keyboard = new KeyboardMappingView(KeyboardLayout::macOSCompact(), mappings, {}, selection,
//                                            false, [](KeyCode key) { ... });

#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Pickers/MenuPresenter.h"
#include "HotkeyKit/KeyCode.h"
#include "HotkeyKit/Views/KeyboardLayout.h"
#include "HotkeyKit/Views/KeyboardLayoutKeyView.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace hotkeykit {
class TextItem;
}

namespace hotkeykit {

struct KeyboardKeyMapping {
    KeyCode keyCode = KeyCode::a;
    std::string title;  // what the key is mapped to
    std::optional<std::string> subtitle;
    KeyCode id() const { return keyCode; }
    friend bool operator==(const KeyboardKeyMapping&, const KeyboardKeyMapping&) = default;
};

struct KeyboardMappingAction {
    std::string id;
    std::string title;  // shown verbatim
    std::optional<std::string> subtitle;  // carried to the caller, not shown
    friend bool operator==(const KeyboardMappingAction&, const KeyboardMappingAction&) = default;
};

using KeyMappings = std::unordered_map<KeyCode, KeyboardKeyMapping>;

// The later of two mappings for one key wins.
KeyMappings mappingsByKey(const std::vector<KeyboardKeyMapping>& mappings);
// Glyphs for the special keys ("⏎", "Space", "⌘"), the key's glyph otherwise.
std::string defaultKeyLabel(KeyCode key);
// "Tab key", or "Return key, mapped to T" for a mapped key.
std::string keyAccessibilityLabel(KeyCode key, const KeyboardKeyMapping* mapping);
// A key's name as a PC keyboard prints it ("Backspace", "Enter", "Right Super"), for what the
// keyboard views say and name.
std::string keyName(KeyCode key);
// The mappings of the layout's keys in reading order, each key once.
std::vector<KeyboardKeyMapping> legendMappings(const KeyboardLayout& layout, const KeyMappings& mappings);

struct KeyboardMetrics {
    double minKeyUnitWidth = 28;
    double keySpacing = 5;
    double rowSpacing = 8;
    double sectionSpacing = 14;
    double keyboardPadding = 10;
};

// The largest unit at which the layout's widest rows, its sections side by side, fit inside
// `width` less the padding; never below the minimum. No width (0 or less) gives the minimum.
double keyUnitWidth(const KeyboardLayout& layout, double width, const KeyboardMetrics& metrics = {});

struct PlacedKey {
    KeyboardLayout::Key key;
    QRectF frame;  // of the cap, in the keyboard's box
};

struct KeyboardGeometry {
    double unit = 0;
    std::vector<PlacedKey> keys;  // in reading order
    double width = 0;   // of the box with its padding
    double height = 0;
};

// Rows leading-aligned, items centred in their row; the up arrow of an inverted T sits over
// the down arrow.
KeyboardGeometry keyboardGeometry(const KeyboardLayout& layout, double unit, const KeyboardMetrics& metrics = {});

class KeyboardMappingView final : public QWidget {
    Q_OBJECT

public:
    using KeyCallback = std::function<void(KeyCode)>;
    using AssignCallback = std::function<void(KeyCode, const KeyboardMappingAction&)>;

    KeyboardMappingView(KeyboardLayout layout, const std::vector<KeyboardKeyMapping>& mappings,
                        std::vector<KeyboardMappingAction> availableActions,
                        componentkit::Binding<std::optional<KeyCode>> selectedKey, bool showsLegend,
                        KeyCallback onKeyTap = {}, AssignCallback onAssignAction = {}, KeyCallback onClearAction = {},
                        QWidget* parent = nullptr);
    ~KeyboardMappingView() override;

    const KeyboardMetrics& metrics() const { return metrics_; }
    double keyUnitWidth() const { return unit_; }
    const KeyMappings& mappings() const { return mappings_; }
    const KeyboardLayout& layout() const { return layout_; }

    // The button of a key of the keyboard (the first, for a key the layout holds twice).
    LayoutKeyButton* keyButton(KeyCode key) const;
    std::vector<LayoutKeyButton*> keyButtons() const { return buttons_; }
    bool showsLegendBox() const;
    bool showsSelectionPanel() const;
    // The panel's texts: "Selected Key: …" and "Current: …"; empty without a panel.
    QString selectionTitle() const;
    QString selectionCurrent() const;
    bool showsClear() const;
    // Clicks "Assign Action" (the menu presenter shows the entries) or "Clear", when shown.
    void clickAssign();
    void clickClear();

    // Takes up a selection written to the binding by someone else.
    void refresh();
    void setMenuPresenter(std::unique_ptr<componentkit::MenuPresenter> presenter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void keyClicked(KeyCode key);
    void relayoutKeys();
    void updateCaps();
    void rebuildPanels();
    void showAssignMenu();

    KeyboardLayout layout_;
    KeyMappings mappings_;
    std::vector<KeyboardMappingAction> actions_;
    componentkit::Binding<std::optional<KeyCode>> selectedKey_;
    bool showsLegend_;
    KeyCallback onKeyTap_;
    AssignCallback onAssignAction_;
    KeyCallback onClearAction_;
    KeyboardMetrics metrics_;
    double unit_;
    double measuredWidth_ = 0;

    componentkit::EnvReader* env_;
    QVBoxLayout* column_;
    QWidget* keyboard_;
    std::vector<LayoutKeyButton*> buttons_;  // in the order of allKeys()
    QWidget* legend_ = nullptr;
    QWidget* panel_ = nullptr;
    TextItem* panelTitle_ = nullptr;
    TextItem* panelCurrent_ = nullptr;
    QWidget* clear_ = nullptr;
    QWidget* assign_ = nullptr;
    std::unique_ptr<componentkit::MenuPresenter> presenter_;
};

}  // namespace hotkeykit
