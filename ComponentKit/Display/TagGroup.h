#pragma once

// Short strings as capsule pills that wrap onto rows (FlowLayout.h), in one of three modes:
// a plain display, a multiple choice over a bound set, or an editable list whose pills carry
// a remove button. The display and multiple-choice groups keep the strings they were built
// with for their whole life; the editable one follows its bound list.
//
//   auto* group = new TagGroup({"Work", "Home"}, Binding<std::set<std::string>>(...));

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace componentkit {

class FlowLayout;

struct TagTokens {
    Color tintColor = env::tintColor.defaultValue;
    double fillOpacity = env::fillOpacity.defaultValue;
    double borderOpacity = env::borderOpacity.defaultValue;
    double borderWidth = env::borderWidth.defaultValue;
    Animation motionFast = env::motionFast.defaultValue;
    TypographyScale typography = env::typography.defaultValue;
    double inlinePaddingH = env::inlinePaddingH.defaultValue;
    double inlinePaddingV = env::inlinePaddingV.defaultValue;
    SpacingScale spacing = env::spacing.defaultValue;

    template <typename Reader>
    static TagTokens read(Reader& reader) {
        return {reader.read(env::tintColor),      reader.read(env::fillOpacity),    reader.read(env::borderOpacity),
                reader.read(env::borderWidth),    reader.read(env::motionFast),     reader.read(env::typography),
                reader.read(env::inlinePaddingH), reader.read(env::inlinePaddingV), reader.read(env::spacing)};
    }
    friend bool operator==(const TagTokens&, const TagTokens&) = default;
};

struct TagState {
    bool selected = false;
    bool hovered = false;
    bool removable = false;
    std::optional<Color> accent;  // replaces the tint in the selected look
    friend bool operator==(const TagState&, const TagState&) = default;
};

// The label, then (removable) `gap` and the remove mark in its square; inside the padding of
// a capsule whose fill and centred outline follow the state.
struct TagLook {
    TextLook label;
    std::optional<TextLook> removeMark;
    double removeSide = 14;
    double gap = 0;
    double paddingH = 0;
    double paddingV = 0;
    ShapeLook background;
    friend bool operator==(const TagLook&, const TagLook&) = default;
};

TagLook tagLook(const TagTokens& tokens, const std::string& label, const TagState& state);

// One pill of a TagGroup.
class FocusRing;

// From the keyboard Space or Enter taps it and Delete or Backspace removes it; screen readers see
// a check box, checked while it is selected.
class TagPill final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    TagPill(std::string label, QWidget* parent = nullptr);

    const std::string& label() const { return label_; }
    void setState(bool selected, bool removable, std::optional<Color> accent);
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    void setOnRemove(std::function<void()> onRemove) { onRemove_ = std::move(onRemove); }

    TagState state() const { return {selected_, hovered_, removable_, accent_}; }
    TagLook targetLook() const { return tagLook(tokens_, label_, state()); }
    double selectedAmount() const { return selectedAmount_.value(); }
    double hoveredAmount() const { return hoveredAmount_.value(); }
    // Where the remove mark sits, in the pill's coordinates; empty when it has none.
    QRectF removeRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() override { return QAccessible::CheckBox; }
    void addAccessibleStates(QAccessible::State& state) override;
    QStringList accessibleActionNames() override;
    void doAccessibleAction(const QString& name) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void readEnvironment();

    std::string label_;
    bool selected_ = false;
    bool hovered_ = false;
    bool removable_ = false;
    bool pressedOnRemove_ = false;
    bool configured_ = false;
    std::optional<Color> accent_;
    std::function<void()> onTap_;
    std::function<void()> onRemove_;
    EnvReader env_;
    FocusRing* ring_ = nullptr;
    TagTokens tokens_;
    Animator selectedAmount_;
    Animator hoveredAmount_;
};

class TagGroup final : public QWidget {
    Q_OBJECT

public:
    // A plain display. With a colour, the pills are drawn in it.
    explicit TagGroup(std::vector<std::string> tags, std::optional<Color> color = std::nullopt,
                      QWidget* parent = nullptr);
    // A tap toggles the pill's string in the set, written back whole, once per tap.
    TagGroup(std::vector<std::string> tags, Binding<std::set<std::string>> selection, QWidget* parent = nullptr);
    // Each pill's remove button deletes every copy of its string from the list.
    explicit TagGroup(Binding<std::vector<std::string>> tags, QWidget* parent = nullptr);

    // Reads the bindings again, as after an outside change of the set or the list.
    void refresh();

    std::vector<TagPill*> pills() const;
    FlowLayout* flowLayout() const { return layout_; }

private:
    enum class Mode { display, multiSelect, removable };

    TagGroup(Mode mode, std::vector<std::string> tags, QWidget* parent);
    void readEnvironment();
    void toggle(const std::string& tag);
    void remove(const std::string& tag);

    Mode mode_;
    std::optional<Color> displayColor_;
    std::optional<Binding<std::set<std::string>>> selection_;
    std::optional<Binding<std::vector<std::string>>> tags_;
    const std::vector<std::string> displayTags_;  // captured once, at construction
    EnvReader env_;
    FlowLayout* layout_;
    std::vector<TagPill*> pills_;
};

}  // namespace componentkit
