#pragma once

// Opens a settings window without a window of the application's own making: at most one is
// alive at a time. Showing it again only brings it to the front (the new configuration is not
// used); closing it by any means forgets it, and the next show builds a new window with fresh
// content. The window's frame is kept in the defaults under the autosave name
// "SettingsWindow", and a saved frame takes the place of the centred one.
//
//   SettingsWindowManager settings({windows, loop, defaults});
//   settings.showSettings(configuration, [](const SettingsSection& s) { return page(s); });

#include "ComponentKit/Windows/WindowModifiers.h"
#include "Platform/Defaults.h"
#include "Platform/MainLoop.h"
#include "SettingsKit/SettingsConfiguration.h"
#include "SettingsKit/SettingsContainer.h"
#include "SettingsKitUI/SettingsView.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace settingskitui {

// A frame saved under an autosave name: the window's content rectangle in Qt's screen
// coordinates (origin at the top left), so that it comes back the same whatever the
// decorations around it.
struct SavedWindowFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // "x y width height"; nothing for text that is not four finite numbers with a positive size.
    static std::optional<SavedWindowFrame> parse(const std::string& text);
    std::string text() const;
    friend bool operator==(const SavedWindowFrame&, const SavedWindowFrame&) = default;
};

class SettingsWindowManager final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kFrameAutosaveName = "SettingsWindow";
    // The defaults key of the saved frame.
    static std::string frameDefaultsKey(const std::string& autosaveName);

    struct Services {
        componentkit::WindowLocator& windows;
        platform::MainLoop& loop;
        platform::Defaults& defaults;
    };

    explicit SettingsWindowManager(Services services, QObject* parent = nullptr);
    ~SettingsWindowManager() override;

    void showSettings(std::shared_ptr<const settingskit::SettingsConfiguration> configuration,
                      SettingsView::ContentBuilder content);
    // A window titled "Settings", 800 by 500, with empty content for every section. The
    // container is not used.
    void showSettings(const settingskit::SettingsContainer& container, settingskit::SettingsSectionList sections);
    // Closes the live window, if any, and forgets it.
    void hideSettings();
    bool isSettingsVisible() const;

    // The live window; null when none is open.
    QWidget* settingsWindow() const { return window_; }
    SettingsView* settingsView() const { return view_; }

private:
    void forget();
    void saveFrame();
    void restoreFrame();

    Services services_;
    QPointer<QWidget> window_;
    QPointer<SettingsView> view_;
};

}  // namespace settingskitui
