#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace platform {

enum class ColorScheme { light, dark };

// An opaque sRGB colour, components 0 to 1.
struct RgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// The user's appearance settings: light or dark, reduced motion, and the accent colour.
// Observers hear about every change, on the main thread.
class SystemAppearance {
public:
    using Observer = std::function<void()>;
    using ObserverId = std::uint64_t;

    virtual ~SystemAppearance() = default;

    virtual ColorScheme colorScheme() const = 0;
    virtual bool reduceMotion() const = 0;
    virtual RgbColor accentColor() const = 0;

    ObserverId addObserver(Observer observer);
    // Safe to call from inside an observer.
    void removeObserver(ObserverId id);
    std::size_t observerCount() const { return observers_.size(); }

    // The platform's blue accent, for hosts that cannot tell.
    static constexpr RgbColor kDefaultAccent{0.0, 0.478, 1.0};

protected:
    void notifyObservers();

private:
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserver_ = 1;
};

// The simulator: tests set the values; a setter that changes something notifies once.
class SimulatedSystemAppearance final : public SystemAppearance {
public:
    ColorScheme colorScheme() const override { return scheme_; }
    bool reduceMotion() const override { return reduceMotion_; }
    RgbColor accentColor() const override { return accent_; }

    void setColorScheme(ColorScheme scheme);
    void setReduceMotion(bool on);
    void setAccentColor(RgbColor color);

private:
    ColorScheme scheme_ = ColorScheme::light;
    bool reduceMotion_ = false;
    RgbColor accent_ = kDefaultAccent;
};

}  // namespace platform
