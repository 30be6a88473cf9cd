#pragma once

// A single choice with a self-drawn option list. The trigger fills the control's width and
// shows the current choice; a click opens the list just below it, over the window's other
// content (an overlay child of the window, so the list takes no space in the layout and
// follows the control when it moves). Picking a row writes the option (a `motionFast`
// transaction) and closes the list (a `motionInteractive` one). Only the trigger and the
// rows open or close it: Escape and clicks elsewhere leave it open.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Pickers/OptionList.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Surfaces/Fade.h"
#include "ComponentKit/Tokens.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace componentkit {

struct DropdownTokens {
    Color tintColor = Color::accent();
    double cornerRadius = 10;
    double inlineCornerRadius = 6;
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    double inlinePaddingH = 8;
    double inlinePaddingV = 4;
    SpacingScale spacing = SpacingScale::standard();
    Animation motionInteractive{};
    Animation motionFast{};
    TypographyScale typography = TypographyScale::standard();
    double iconSize = 16;
    platform::ColorScheme colorScheme = platform::ColorScheme::light;

    template <typename Read>
    static DropdownTokens read(Read&& read) {
        return {read(env::tintColor),      read(env::cornerRadius),      read(env::inlineCornerRadius),
                read(env::borderWidth),    read(env::borderOpacity),     read(env::fillOpacity),
                read(env::inlinePaddingH), read(env::inlinePaddingV),    read(env::spacing),
                read(env::motionInteractive), read(env::motionFast),     read(env::typography),
                read(env::iconSize),       read(env::colorScheme)};
    }
};

// The control's height, open or closed: the trigger's.
double dropdownHeight(const DropdownTokens& tokens);

struct DropdownTriggerLook {
    ShapeLook shape;
    bool hasSymbolColumn = false;  // only when the caller gives symbols
    std::optional<std::string> symbol;
    Font symbolFont;
    Color symbolColor;
    double symbolColumnWidth = 0;
    TextLook label;
    double minSpacer = 0;
    Font chevronFont;
    Color chevronColor;
    double spacing = 0;
    double paddingH = 0;
    double paddingV = 0;
    friend bool operator==(const DropdownTriggerLook&, const DropdownTriggerLook&) = default;
};
DropdownTriggerLook dropdownTriggerLook(const DropdownTokens& tokens, const std::string& label, bool hasSymbols,
                                        const std::optional<std::string>& symbol, bool isExpanded, bool isHovering);

struct DropdownListLook {
    double cornerRadius = 0;
    Color background;  // the window's background colour
    Color fill;        // laid over it
    StrokeLook stroke;
    Shadow firstShadow;
    Shadow secondShadow;
    double top = 0;  // below the control's top edge
    double paddingV = 0;
    double maxHeight = 220;
    double dividerInset = 0;
    double dividerOpacity = 0.5;
    double openingScale = 0.94;  // the list scales in from here, anchored at its top centre
    friend bool operator==(const DropdownListLook&, const DropdownListLook&) = default;
};
DropdownListLook dropdownListLook(const DropdownTokens& tokens);

struct DropdownRowLook {
    Color background;      // inset by `backgroundInset` on the sides
    double backgroundInset = 0;
    double backgroundRadius = 0;
    double symbolColumnWidth = 0;  // kept, empty, when there is no symbol
    std::optional<std::string> symbol;
    Font symbolFont;
    Color symbolColor;
    TextLook label;
    double minSpacer = 0;
    bool showsCheckmark = false;
    Font checkmarkFont;
    Color checkmarkColor;
    double spacing = 0;
    double paddingH = 0;
    double paddingV = 0;
    friend bool operator==(const DropdownRowLook&, const DropdownRowLook&) = default;
};
// A chosen row looks the same hovered or not.
DropdownRowLook dropdownRowLook(const DropdownTokens& tokens, const std::string& label,
                                const std::optional<std::string>& symbol, bool isSelected, bool isHovering);

class ControlDropdown;

// The open list: created by each opening, so its rows start without hover.
class DropdownList final : public QWidget {
    Q_OBJECT

public:
    DropdownList(ControlDropdown* control, QWidget* window);

    std::size_t rowCount() const;
    DropdownRowLook rowLookAt(std::size_t index);
    std::optional<std::size_t> hoveredRow() const { return hovered_; }
    DropdownListLook look();

    double rowHeight();
    double contentHeight();
    double visibleHeight();
    // The list scrolls whenever its content is taller than the cap.
    bool isScrollable();
    double scrollOffset() const { return scrollOffset_; }
    void scrollBy(double points);

    // The list's own rectangle, in the window's coordinates.
    QRectF listRect();
    // The row at `index`, in this widget's coordinates (scrolled).
    QRectF rowRect(std::size_t index);

    void hoverRow(std::optional<std::size_t> index);
    void clickRow(std::size_t index);
    // The keyboard's row: highlighted as under the pointer, and scrolled into view.
    void highlightRow(std::size_t index);
    // The options changed while the list is open: one row per option again, a hover or scroll
    // past the new end dropped, and the list sized anew.
    void optionsChanged();

    // 0 closed, 1 open.
    double presence() const { return presence_.value(); }
    bool isClosing() const { return closing_; }
    void present(const Animation& animation);
    void dismiss(const std::optional<Animation>& animation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void place();
    void watchAncestors();
    std::optional<std::size_t> rowAt(const QPointF& point);
    double margin();

    QPointer<ControlDropdown> control_;
    EnvReader env_;
    Animator presence_;
    std::vector<std::unique_ptr<Fade<PaintedShape>>> rowFades_;
    std::optional<std::size_t> hovered_;
    double scrollOffset_ = 0;
    bool closing_ = false;
};

class FocusRing;

// From the keyboard, as a combo box: Space, Enter or Alt+Down open the list, Up and Down move
// through it (or change the choice while it is closed), Enter picks, Escape closes. Screen
// readers see a combo box whose options are list items.
class ControlDropdown final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    template <typename Option>
    using Label = std::function<std::string(const Option&)>;
    template <typename Option>
    using Symbol = std::function<std::string(const Option&)>;

    template <typename Option>
    ControlDropdown(Binding<Option> selection, std::vector<Option> options, std::type_identity_t<Label<Option>> label,
                    std::type_identity_t<Symbol<Option>> symbol = {}, QWidget* parent = nullptr)
        : ControlDropdown(parent) {
        setOptions(std::move(selection), std::move(options), std::move(label), std::move(symbol));
    }
    ~ControlDropdown() override;

    template <typename Option>
    void setOptions(Binding<Option> selection, std::vector<Option> options, std::type_identity_t<Label<Option>> label,
                    std::type_identity_t<Symbol<Option>> symbol = {}) {
        model_ = OptionList::make(std::move(selection), std::move(options), Label<Option>(std::move(label)),
                                  OptionList::optionalSymbol<Option>(std::move(symbol)));
        if (list_) list_->optionsChanged();
        update();
    }

    DropdownTokens tokens();
    DropdownTriggerLook triggerLook();
    bool isExpanded() const { return expanded_; }
    bool isHoveringTrigger() const { return hoveringTrigger_; }
    // The open list, or null while closed.
    DropdownList* list() const;

    void toggle();
    void close();
    void pick(std::size_t index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::ComboBox; }
    QString accessibleValueText() override;
    void addAccessibleStates(QAccessible::State& state) override;
    std::vector<AccessibleItem> accessibleItems() override;
    std::optional<int> focusedAccessibleItem() override;
    void pressAccessibleItem(int index) override { pick(std::size_t(index)); }
    QStringList accessibleActionNames() override;
    void doAccessibleAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class DropdownList;

    using Model = OptionList;

    explicit ControlDropdown(QWidget* parent);
    void setExpanded(bool expanded, const Animation& animation);
    void restyle(const std::optional<Animation>& shapeAnimation, const std::optional<Animation>& contentAnimation);
    PaintedShape paintedShape(const DropdownTriggerLook& look);
    PaintedShape paintedContent(const DropdownTriggerLook& look);

    EnvReader env_;
    Model model_;
    bool expanded_ = false;
    bool hoveringTrigger_ = false;
    bool pressed_ = false;
    QPointer<DropdownList> list_;
    Fade<PaintedShape> shapeFade_;
    Fade<PaintedShape> contentFade_;  // text, symbol, and the chevron in `fill`
    FocusRing* ring_ = nullptr;
};

}  // namespace componentkit
