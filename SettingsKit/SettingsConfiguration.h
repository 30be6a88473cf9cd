#pragma once

// How an application describes its settings window to the settings library: the sections
// (pages) in sidebar order, and the window around them. A configuration must give only its
// sections; the title, first size and corner radius have defaults.

#include <memory>
#include <string>
#include <vector>

namespace settingskit {

// One page of settings. Sections are told apart by `id`, compared exactly and
// case-sensitively; each section of a configuration has an id of its own.
class SettingsSection {
public:
    virtual ~SettingsSection() = default;
    virtual std::string id() const = 0;
    virtual std::string title() const = 0;
    // The name of the symbol drawn in the sidebar row and the section header.
    virtual std::string icon() const = 0;
};

using SettingsSectionList = std::vector<std::shared_ptr<const SettingsSection>>;

// A window size in points.
struct WindowSize {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const WindowSize&, const WindowSize&) = default;
};

class SettingsConfiguration {
public:
    static constexpr const char* kDefaultWindowTitle = "Settings";
    static constexpr WindowSize kDefaultWindowSize{800, 500};
    static constexpr double kDefaultWindowCornerRadius = 12;

    virtual ~SettingsConfiguration() = default;

    // Read afresh whenever the view asks again, so a changed list shows.
    virtual SettingsSectionList sections() const = 0;
    // Read by whoever makes the window, not by the view.
    virtual std::string windowTitle() const { return kDefaultWindowTitle; }
    virtual WindowSize initialWindowSize() const { return kDefaultWindowSize; }
    virtual double windowCornerRadius() const { return kDefaultWindowCornerRadius; }
};

// A section made of three fixed values.
class BasicSettingsSection final : public SettingsSection {
public:
    BasicSettingsSection(std::string id, std::string title, std::string icon)
        : id_(std::move(id)), title_(std::move(title)), icon_(std::move(icon)) {}

    std::string id() const override { return id_; }
    std::string title() const override { return title_; }
    std::string icon() const override { return icon_; }

private:
    std::string id_;
    std::string title_;
    std::string icon_;
};

}  // namespace settingskit
