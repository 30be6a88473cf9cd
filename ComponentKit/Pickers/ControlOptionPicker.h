#pragma once

// A single choice shown as a row of equal tiles: a rounded box (with the option's symbol when
// the caller gives symbols) over a one-line label. A click writes the option inside a
// `motionSnappy` transaction, also when it is already selected. The selected tile is tinted;
// an unselected one under the pointer grows slightly; every tile shrinks while pressed.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Pickers/OptionList.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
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

struct TileTokens {
    SpacingScale spacing = SpacingScale::standard();
    Animation animation{};
    double cornerRadius = 10;
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    Color tintColor = Color::accent();
    double minControlHeight = 32;

    template <typename Read>
    static TileTokens read(Read&& read) {
        return {read(env::spacing),       read(env::motionSnappy),  read(env::cornerRadius),
                read(env::borderWidth),   read(env::borderOpacity), read(env::fillOpacity),
                read(env::tintColor),     read(env::minControlHeight)};
    }
};

struct TileState {
    bool isSelected = false;
    bool isHovering = false;
    bool isPressed = false;
};

struct TileLook {
    ShapeLook box;
    double boxHeight = 0;
    std::optional<std::string> symbol;
    Font symbolFont;
    Color symbolColor;
    double symbolScale = 1;
    TextLook label;
    double labelGap = 0;  // between box and label
    double scale = 1;     // the whole tile, about its centre
    friend bool operator==(const TileLook&, const TileLook&) = default;
};

TileLook tileLook(const TileTokens& tokens, const std::string& label, const std::optional<std::string>& symbol,
                  const TileState& state);

class FocusRing;

// Arrows move the choice from tile to tile, as in a radio group; screen readers see the tiles as
// radio buttons.
class ControlOptionPicker final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    template <typename Option>
    using Label = std::function<std::string(const Option&)>;
    template <typename Option>
    using Symbol = std::function<std::string(const Option&)>;

    // Without `symbol` every box is empty.
    template <typename Option>
    ControlOptionPicker(Binding<Option> selection, std::vector<Option> options, std::type_identity_t<Label<Option>> label,
                        std::type_identity_t<Symbol<Option>> symbol = {}, QWidget* parent = nullptr)
        : ControlOptionPicker(parent) {
        setOptions(std::move(selection), std::move(options), std::move(label), std::move(symbol));
    }

    template <typename Option>
    void setOptions(Binding<Option> selection, std::vector<Option> options, std::type_identity_t<Label<Option>> label,
                    std::type_identity_t<Symbol<Option>> symbol = {}) {
        setModel(OptionList::make(std::move(selection), std::move(options), Label<Option>(std::move(label)),
                                  OptionList::optionalSymbol<Option>(std::move(symbol))));
    }

    TileTokens tokens();
    std::size_t optionCount() const { return model_.labels.size(); }
    TileState stateAt(std::size_t index);
    TileLook tileLookAt(std::size_t index);
    std::vector<QRectF> tileRects();

    void clickTile(std::size_t index);
    // Re-reads the binding after someone else wrote it; animated inside a transaction.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::Grouping; }
    QString accessibleValueText() override;
    std::vector<AccessibleItem> accessibleItems() override;
    std::optional<int> focusedAccessibleItem() override;
    void pressAccessibleItem(int index) override { clickTile(std::size_t(index)); }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    using Model = OptionList;

    explicit ControlOptionPicker(QWidget* parent);
    void setModel(Model model);
    void restyle(const std::optional<Animation>& animation);
    std::optional<std::size_t> tileAt(const QPointF& point);
    PaintedShape painted(const TileLook& look);
    double tileHeight();
    std::optional<std::size_t> selectedIndex() const;

    EnvReader env_;
    FocusRing* ring_ = nullptr;
    Model model_;
    std::vector<std::unique_ptr<Fade<PaintedShape>>> fades_;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> pressed_;
};

}  // namespace componentkit
