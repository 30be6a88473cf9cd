#pragma once

// A compact segmented choice among caller-given options: the options side by side in one
// lightly filled, bordered rounded box, the chosen one a filled capsule with a tinted border
// and bolder, stronger text. It has no title of its own; place it in a row. With
// `equalWidth` the segments share the width offered equally, else each is as wide as its text.
//
//   new SettingsOptionSelector<std::string>(unit, {"px", "pt", "em"}, true, [](auto& s) { return s; });

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/Surfaces/Fade.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace componentkit {
class FocusRing;
}

namespace settingskitui {

struct OptionSelectorTokens {
    double cornerRadius = 10;
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    componentkit::Color tintColor = componentkit::Color::accent();
    componentkit::Animation animation = componentkit::Animation::easeOut(0.1);  // motionFast
    componentkit::SpacingScale spacing = componentkit::SpacingScale::standard();

    static OptionSelectorTokens read(componentkit::EnvReader& env);
};

struct OptionSegmentLook {
    componentkit::ShapeLook capsule;  // fill and border stay in place, clear when unselected
    componentkit::TextLook label;
    double paddingH = 0;
    double paddingV = 0;
    friend bool operator==(const OptionSegmentLook&, const OptionSegmentLook&) = default;
};

struct OptionSelectorLook {
    componentkit::ShapeLook container;
    double padding = 0;
    double gap = 0;  // between segments
    friend bool operator==(const OptionSelectorLook&, const OptionSelectorLook&) = default;
};

// The capsules' radius: four less than the container's, but never below four.
double optionSelectorInnerRadius(double cornerRadius);
OptionSelectorLook optionSelectorLook(const OptionSelectorTokens& tokens);
OptionSegmentLook optionSegmentLook(const OptionSelectorTokens& tokens, const std::string& label, bool isSelected);

// Arrows move the choice, as in a radio group; screen readers see the segments as radio buttons.
class SettingsOptionSelector final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    template <typename Option>
    using Title = std::function<std::string(const Option&)>;

    template <typename Option>
    SettingsOptionSelector(componentkit::Binding<Option> selection, std::vector<Option> options, bool equalWidth,
                           std::type_identity_t<Title<Option>> title, QWidget* parent = nullptr)
        : SettingsOptionSelector(equalWidth, parent) {
        Model model;
        for (const Option& option : options) model.labels.push_back(title(option));
        model.isSelected = [selection, options](std::size_t index) { return selection.get() == options[index]; };
        model.write = [selection, options](std::size_t index) { selection.set(options[index]); };
        setModel(std::move(model));
    }

    bool equalWidth() const { return equalWidth_; }
    std::size_t optionCount() const { return model_.labels.size(); }
    bool isSelected(std::size_t index) const { return model_.isSelected(index); }

    OptionSelectorLook look();
    OptionSegmentLook segmentLookAt(std::size_t index);
    // Where each segment lies in the widget.
    std::vector<QRectF> segmentRects();

    // What a click on segment `index` does: writes its option, even when already chosen.
    void choose(std::size_t index);
    // Shows the bound value again after someone else wrote it, animated inside a transaction.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::Grouping; }
    QString accessibleValueText() override;
    std::vector<componentkit::AccessibleItem> accessibleItems() override;
    std::optional<int> focusedAccessibleItem() override;
    void pressAccessibleItem(int index) override { choose(std::size_t(index)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Model {
        std::vector<std::string> labels;
        std::function<bool(std::size_t)> isSelected;
        std::function<void(std::size_t)> write;
    };

    SettingsOptionSelector(bool equalWidth, QWidget* parent);
    void setModel(Model model);
    void restyle(const std::optional<componentkit::Animation>& animation);
    componentkit::PaintedShape painted(const OptionSegmentLook& look);
    double naturalWidth(std::size_t index);
    double segmentHeight();
    std::optional<std::size_t> segmentAt(const QPointF& point);
    std::optional<std::size_t> selectedIndex() const;

    bool equalWidth_;
    componentkit::EnvReader* env_;
    componentkit::FocusRing* ring_;
    Model model_;
    std::vector<std::unique_ptr<componentkit::Fade<componentkit::PaintedShape>>> fades_;
    std::optional<std::size_t> pressed_;
};

}  // namespace settingskitui
