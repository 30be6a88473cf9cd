#pragma once

// Qt's own widgets (menus, file dialogs, message boxes, plain labels) draw from a QPalette, not
// from the environment. `schemePalette` is the palette of a colour scheme; a
// `WindowSchemeFollower` gives it to every window the application shows and gives it again
// when the scheme changes, so that no dialog stays light in the dark scheme.
//
//   new WindowSchemeFollower(appearance, qApp);   // once, by the application shell

#include "Platform/SystemAppearance.h"

#include <QObject>
#include <QPalette>

class QWidget;

namespace componentkit {

QPalette schemePalette(platform::ColorScheme scheme, platform::RgbColor accent);

class WindowSchemeFollower final : public QObject {
public:
    // The appearance must outlive the follower.
    explicit WindowSchemeFollower(platform::SystemAppearance& appearance, QObject* parent = nullptr);
    ~WindowSchemeFollower() override;

    QPalette palette() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWidget* window) const;

    platform::SystemAppearance& appearance_;
    platform::SystemAppearance::ObserverId observer_ = 0;
};

}  // namespace componentkit
