#pragma once

// The whole content of a settings window: a sidebar 180 points wide with one row per section,
// a hairline divider, and a detail pane with the shown section's header over its content,
// which scrolls vertically with hidden scroll bars. Only the shown section's content exists:
// the builder is called when a section is shown, and switching sections builds it anew.
//
// The view draws the window's chrome itself (a translucent material, rounded corners with a
// hairline outline, its own window buttons) and makes its window a clear, shadowed panel that
// moves when dragged by its background. The sidebar rows and the content see the settings
// component preset; the dividers and the header read the enclosing tokens.
//
//   auto* view = new SettingsView(configuration, [](const SettingsSection& s) { return page(s); },
//                                 {windows, loop});

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/Windows/TrafficLights.h"
#include "ComponentKit/Windows/WindowModifiers.h"
#include "Platform/MainLoop.h"
#include "SettingsKit/SettingsConfiguration.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QScrollArea;
class QGraphicsOpacityEffect;

namespace settingskitui {

class SettingsSidebar;

struct SettingsViewTokens {
    double borderOpacity = componentkit::env::borderOpacity.defaultValue;
    double borderWidth = componentkit::env::borderWidth.defaultValue;
    double inlineCornerRadius = componentkit::env::inlineCornerRadius.defaultValue;
    componentkit::SpacingScale spacing = componentkit::env::spacing.defaultValue;
    componentkit::Animation motionFast = componentkit::env::motionFast.defaultValue;
    double horizontalPadding = componentkit::env::horizontalPadding.defaultValue;
    componentkit::TypographyScale typography = componentkit::env::typography.defaultValue;

    template <typename Reader>
    static SettingsViewTokens read(Reader& reader) {
        using namespace componentkit;
        return {reader.read(env::borderOpacity), reader.read(env::borderWidth),
                reader.read(env::inlineCornerRadius), reader.read(env::spacing),
                reader.read(env::motionFast), reader.read(env::horizontalPadding),
                reader.read(env::typography)};
    }
    friend bool operator==(const SettingsViewTokens&, const SettingsViewTokens&) = default;
};

struct SettingsViewLook {
    static constexpr double kTrafficLightsTop = 18;
    static constexpr double kHeaderTileSize = 20;

    // Chrome.
    componentkit::ShapeStyle background = componentkit::Material::thin;
    double cornerRadius = 0;
    componentkit::StrokeLook outline;
    double trafficLightsLeft = 0;

    // Sidebar.
    double sidebarWidth = 0;
    double sidebarTopInset = 0;
    double sidebarPadding = 0;
    double rowGap = 0;

    // The two dividers.
    componentkit::Color dividerColor;
    double dividerWidth = 0;

    // Header: tile, then title; padded `headerPaddingH` at the sides, `headerPaddingV` above
    // and below.
    componentkit::ShapeLook headerTile;
    componentkit::Font headerSymbolFont;
    componentkit::Color headerSymbolColor;
    componentkit::Font headerTitleFont;
    componentkit::Color headerTitleColor;
    double headerGap = 0;
    double headerPaddingH = 0;
    double headerPaddingV = 0;

    double contentPadding = 0;
    componentkit::Animation selectionAnimation;

    friend bool operator==(const SettingsViewLook&, const SettingsViewLook&) = default;
};

SettingsViewLook settingsViewLook(const SettingsViewTokens& tokens, double windowCornerRadius);

// What the view needs of the windowing system: its buttons and the plain-window restyle act
// on the window that hosts it.
struct SettingsWindowServices {
    componentkit::WindowLocator& windows;
    platform::MainLoop& loop;
};

// The window buttons of a settings window: ComponentKit's, with no minimise or zoom action of
// their own, so they close, minimise and zoom the key window.
componentkit::TrafficLights* makeSettingsTrafficLights(const SettingsWindowServices& services,
                                                       QWidget* parent = nullptr);

class SettingsView final : public QWidget {
    Q_OBJECT

public:
    using ContentBuilder = std::function<QWidget*(const settingskit::SettingsSection&)>;

    // Starts on the first section, or on none when there are none. The builder's widgets are
    // owned by the view.
    SettingsView(std::shared_ptr<const settingskit::SettingsConfiguration> configuration, ContentBuilder content,
                 SettingsWindowServices services, QWidget* parent = nullptr);
    ~SettingsView() override;

    const settingskit::SettingsConfiguration& configuration() const { return *configuration_; }
    const std::string& selectedSectionID() const { return selectedID_; }

    // What a click on a sidebar row does: shows that section, animated with motionFast.
    // Choosing the shown section again changes nothing.
    void select(const std::string& sectionID);
    // Reads the sections again. The selection stays; when its section is gone the detail pane
    // shows nothing until another row is clicked.
    void reloadSections();

    // The first section whose id is the selected one, if any.
    std::shared_ptr<const settingskit::SettingsSection> shownSection() const { return shown_; }
    // The shown section's content as the builder made it; null when nothing is shown.
    QWidget* content() const { return content_; }
    SettingsSidebar* sidebar() const { return sidebar_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* header() const { return header_; }
    componentkit::TrafficLights* trafficLights() const { return lights_; }
    // The content's opacity on screen, 0 to 1, while it fades in.
    double contentOpacity() const { return contentOpacity_.value(); }

    SettingsViewLook look() const { return settingsViewLook(tokens_, configuration_->windowCornerRadius()); }
    // True while the view fills a frameless window, which it keeps opaque and square.
    bool squareWindow() const { return squareWindow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readEnvironment();
    void layoutChildren();
    void updateWindowShape();
    void showSection(bool animated);
    std::shared_ptr<const settingskit::SettingsSection> findSection(const std::string& id) const;

    std::shared_ptr<const settingskit::SettingsConfiguration> configuration_;
    ContentBuilder contentBuilder_;
    settingskit::SettingsSectionList sections_;
    std::string selectedID_;
    std::shared_ptr<const settingskit::SettingsSection> shown_;

    componentkit::EnvReader env_;
    SettingsViewTokens tokens_;

    SettingsSidebar* sidebar_ = nullptr;
    QWidget* detail_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* divider_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* contentHost_ = nullptr;
    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    componentkit::TrafficLights* lights_ = nullptr;
    QWidget* outline_ = nullptr;
    componentkit::Animator contentOpacity_;
    bool squareWindow_ = false;
    componentkit::WindowLocator* windows_ = nullptr;
};

// The settings preset, with `tint` as the tint colour for everything inside.
componentkit::EnvChain settingsStyleWrites(const componentkit::Color& tint);

// ComponentKit's transparent-window restyle, and nothing more.
componentkit::TransparentWindowModifier* transparentSettingsWindow(QWidget* content, componentkit::WindowLocator& locator,
                                                                   platform::MainLoop& loop);

}  // namespace settingskitui
