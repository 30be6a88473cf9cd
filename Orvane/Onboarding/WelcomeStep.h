#pragma once

// The first page: the application's icon, the headline, a one-sentence summary and a panel of
// three feature rows. It has no controls of its own.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"

#include <QIcon>
#include <QWidget>

#include <string>
#include <vector>

namespace orvane::onboarding {

struct WelcomeFeature {
    std::string icon;
    std::string title;
    std::string detail;
};
const std::vector<WelcomeFeature>& welcomeFeatures();

inline constexpr const char* kWelcomeHeadline = "Keyboard workflows\non your terms";
inline constexpr const char* kWelcomeSummary = "Orvane remaps keys globally with configurable dual-role behavior.";

// The 72-point icon tile: the image clipped to a rounded square, with a thin border over it.
class AppIconTile final : public QWidget {
    Q_OBJECT

public:
    explicit AppIconTile(QIcon icon, QWidget* parent = nullptr);
    const QIcon& icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon icon_;
    componentkit::EnvReader env_{this};
};

// A symbol tile, then the title over its detail; the detail wraps rather than truncates.
class WelcomeFeatureRow final : public QWidget {
    Q_OBJECT

public:
    WelcomeFeatureRow(const WelcomeFeature& feature, QWidget* parent);
    const WelcomeFeature& feature() const { return feature_; }

private:
    WelcomeFeature feature_;
};

class WelcomeOnboardingStepView final : public QWidget {
    Q_OBJECT

public:
    WelcomeOnboardingStepView(QIcon appIcon, QWidget* parent);

    AppIconTile* iconTile() const { return iconTile_; }
    QWidget* featurePanel() const { return featurePanel_; }
    std::vector<WelcomeFeatureRow*> rows() const;

private:
    AppIconTile* iconTile_ = nullptr;
    QWidget* featurePanel_ = nullptr;
};

}  // namespace orvane::onboarding
