#pragma once

// One row of the settings sidebar: a small rounded tile holding a symbol, the section's title
// and free room to the right. It looks selected, hovered or at rest; selection wins over
// hover. The cell is a plain button: a click emits clicked(), and the sidebar decides what is
// selected and passes it in.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QAbstractButton>

#include <string>

namespace componentkit {
class FocusRing;
}

namespace settingskitui {

struct SettingsCellTokens {
    double fillOpacity = componentkit::env::fillOpacity.defaultValue;
    double borderWidth = componentkit::env::borderWidth.defaultValue;
    componentkit::SpacingScale spacing = componentkit::env::spacing.defaultValue;
    componentkit::Animation motionFast = componentkit::env::motionFast.defaultValue;
    componentkit::TypographyScale typography = componentkit::env::typography.defaultValue;

    template <typename Reader>
    static SettingsCellTokens read(Reader& reader) {
        using namespace componentkit;
        return {reader.read(env::fillOpacity), reader.read(env::borderWidth), reader.read(env::spacing),
                reader.read(env::motionFast), reader.read(env::typography)};
    }
    friend bool operator==(const SettingsCellTokens&, const SettingsCellTokens&) = default;
};

struct SettingsCellLook {
    static constexpr double kIconGlyphSize = 10;
    static constexpr double kIconFrameSize = 24;
    static constexpr double kIconCornerRadius = 7;
    static constexpr double kPadding = 5;  // on all four sides
    // Concentric with the tile: its radius scaled from the tile to the padded row.
    static constexpr double kRowCornerRadius = kIconCornerRadius / kIconFrameSize * (kIconFrameSize + 2 * kPadding);

    componentkit::Color rowFill;
    componentkit::Color tileFill;
    componentkit::StrokeLook tileStroke;
    componentkit::Font symbolFont = componentkit::Font::system(kIconGlyphSize, componentkit::FontWeight::semibold);
    componentkit::Color symbolColor;
    componentkit::TextLook title;
    double gap = 0;  // between tile and title

    friend bool operator==(const SettingsCellLook&, const SettingsCellLook&) = default;
};

SettingsCellLook settingsCellLook(const SettingsCellTokens& tokens, const std::string& title, bool selected,
                                  bool hovered);

// From the keyboard each cell is a Tab stop; Space or Enter opens its section, and Up and Down
// open the neighbouring one, as the arrows do in a tab bar. Screen readers see a page tab,
// selected while its section is shown.
class SettingsCell final : public QAbstractButton, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    // `title` is shown verbatim; `systemImage` names a symbol, and an unknown one leaves the
    // tile empty.
    SettingsCell(std::string title, std::string systemImage, bool selected, QWidget* parent = nullptr);

    const std::string& title() const { return title_; }
    const std::string& systemImage() const { return systemImage_; }
    bool isSelected() const { return selected_; }
    // Animated with motionFast, like hover.
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }

    SettingsCellLook targetLook() const;
    // How far the selected and hovered looks are blended in on screen, 0 to 1.
    double selectedAmount() const { return selectedAmount_.value(); }
    double hoveredAmount() const { return hoveredAmount_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::PageTab; }
    void addAccessibleStates(QAccessible::State& state) override;
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::pressAction()}; }
    void doAccessibleAction(const QString&) override { click(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readEnvironment();
    void setHovered(bool hovered);

    std::string title_;
    std::string systemImage_;
    bool selected_;
    bool hovered_ = false;
    componentkit::EnvReader env_;
    SettingsCellTokens tokens_;
    componentkit::Animator selectedAmount_;
    componentkit::Animator hoveredAmount_;
    componentkit::FocusRing* ring_;
};

}  // namespace settingskitui
