#pragma once

// A single choice among options, shown as a row of equal segments or as a compact menu button,
// as `pickerDisplayStyle` says. A segment click writes its option inside a `motionFast`
// transaction, a menu pick without animation; neither checks whether the value changed.
// Segments are drawn and hit-tested by the one widget, so their widths are exactly equal.
// From the keyboard the segmented form moves its choice with the arrows, as a radio group does;
// the menu form steps with Up and Down and opens its menu with Space, Enter or Alt+Down, as a
// combo box does. Screen readers see a group of radio buttons, or a combo box.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Pickers/OptionList.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Pickers/MenuPresenter.h"
#include "ComponentKit/Surfaces/Fade.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace componentkit {

struct PickerTokens {
    PickerDisplayStyle style = PickerDisplayStyle::segmented;
    Color tintColor = Color::accent();
    double cornerRadius = 10;
    double inlineCornerRadius = 6;
    double segmentCornerRadius = 4;
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    double paddingH = 10;
    double paddingV = 6;
    SpacingScale spacing = SpacingScale::standard();
    Animation animation{};
    TypographyScale typography = TypographyScale::standard();

    template <typename Read>
    static PickerTokens read(Read&& read) {
        return {read(env::pickerDisplayStyle), read(env::tintColor),       read(env::cornerRadius),
                read(env::inlineCornerRadius), read(env::segmentCornerRadius), read(env::borderWidth),
                read(env::borderOpacity),      read(env::fillOpacity),     read(env::controlPaddingH),
                read(env::controlPaddingV),    read(env::spacing),         read(env::motionFast),
                read(env::typography)};
    }
};

// The segmented form's container: fill and border around the segments.
struct SegmentedContainerLook {
    ShapeLook shape;
    double padding = 0;
    double gap = 6;  // between segments
    friend bool operator==(const SegmentedContainerLook&, const SegmentedContainerLook&) = default;
};
SegmentedContainerLook segmentedContainerLook(const PickerTokens& tokens);

struct SegmentLook {
    ShapeLook shape;
    std::optional<std::string> symbol;
    Font symbolFont;
    TextLook label;  // symbol and label share the label's colour
    double paddingH = 9;
    double paddingV = 0;
    double spacing = 5;  // between symbol and label
    friend bool operator==(const SegmentLook&, const SegmentLook&) = default;
};
// A selected segment looks the same hovered or not.
SegmentLook segmentLook(const PickerTokens& tokens, const std::string& label, const std::optional<std::string>& symbol,
                        bool isSelected, bool isHovering);

// The menu form's always-visible button, which describes the selection itself.
struct MenuButtonLook {
    ShapeLook shape;
    std::optional<std::string> symbol;
    Font symbolFont;
    Color symbolColor;
    TextLook label;
    double minSpacer = 0;
    std::string chevron = "chevron.up.chevron.down";
    Font chevronFont;
    Color chevronColor;
    double spacing = 6;
    double paddingH = 0;
    double paddingV = 0;
    friend bool operator==(const MenuButtonLook&, const MenuButtonLook&) = default;
};
MenuButtonLook menuButtonLook(const PickerTokens& tokens, const std::string& selectionLabel,
                              const std::optional<std::string>& selectionSymbol);

class FocusRing;

class ControlPicker final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    template <typename Option>
    using Describe = std::function<std::string(const Option&)>;
    // A system symbol name per option, or nothing for options without one.
    template <typename Option>
    using Symbols = std::function<std::optional<std::string>(const Option&)>;

    template <typename Option>
    ControlPicker(Binding<Option> selection, std::vector<Option> options, std::type_identity_t<Describe<Option>> describe,
                  std::type_identity_t<Symbols<Option>> symbols = {}, QWidget* parent = nullptr)
        : ControlPicker(parent) {
        setOptions(std::move(selection), std::move(options), std::move(describe), std::move(symbols));
    }

    template <typename Option>
    void setOptions(Binding<Option> selection, std::vector<Option> options, std::type_identity_t<Describe<Option>> describe,
                    std::type_identity_t<Symbols<Option>> symbols = {}) {
        setModel(OptionList::make(std::move(selection), std::move(options), Describe<Option>(std::move(describe)),
                                  Symbols<Option>(std::move(symbols))));
    }

    void setMenuPresenter(std::unique_ptr<MenuPresenter> presenter);

    PickerTokens tokens();
    PickerDisplayStyle style() { return tokens().style; }
    std::size_t optionCount() const { return model_.labels.size(); }
    std::optional<std::size_t> hoveredSegment() const { return hovered_; }

    SegmentedContainerLook containerLook();
    SegmentLook segmentLookAt(std::size_t index);
    MenuButtonLook menuLook();
    std::vector<MenuItem> menuItems();

    // What segment `index` shows now, on its way to its look.
    const Fade<PaintedShape>& segmentFade(std::size_t index) const { return *fades_.at(index); }

    // Where each segment lies in the widget.
    std::vector<QRectF> segmentRects();

    // Clicks the segment at `index`, or opens the menu, as a click would.
    void clickSegment(std::size_t index);
    void openMenu();

    // Re-reads the binding after someone else wrote it; animated inside a transaction.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override;
    QString accessibleValueText() override;
    std::vector<AccessibleItem> accessibleItems() override;
    std::optional<int> focusedAccessibleItem() override;
    void pressAccessibleItem(int index) override;
    QStringList accessibleActionNames() override;
    void doAccessibleAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    using Model = OptionList;

    explicit ControlPicker(QWidget* parent);
    void setModel(Model model);
    void resetSegments();
    void applySizePolicy();
    void restyle(const std::optional<Animation>& animation);
    void setHovered(std::optional<std::size_t> index);
    std::optional<std::size_t> segmentAt(const QPointF& point);
    PaintedShape painted(const SegmentLook& look);
    QSizeF idealSize();
    std::optional<std::size_t> selectedIndex() const;
    void announceSelection();

    EnvReader env_;
    FocusRing* ring_ = nullptr;
    Model model_;
    std::unique_ptr<MenuPresenter> presenter_;
    std::vector<std::unique_ptr<Fade<PaintedShape>>> fades_;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> pressed_;
    std::optional<PickerDisplayStyle> shownStyle_;
};

}  // namespace componentkit
