/*
 * Mirrors the system appearance into a root widget's environment scope. A bridge object, parented
 * to the root, writes the scheme, reduce-motion flag and accent once when it is built and again on
 * every observer callback. While reduced motion is on, it also switches off the root's frame
 * clock. Because the root owns the bridge, the bridge is deleted with the root, and its destructor
 * unregisters the observer.
 */
#include "ComponentKit/AppearanceBridge.h"

#include "ComponentKit/Environment.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

namespace componentkit {

namespace {

// Lives as long as the root; stops listening when it goes.
class AppearanceBridge final : public QObject {
public:
    AppearanceBridge(QWidget* root, platform::SystemAppearance& appearance)
        : QObject(root), root_(root), appearance_(appearance) {
        observer_ = appearance_.addObserver([this] { write(); });
        write();
    }
    ~AppearanceBridge() override { appearance_.removeObserver(observer_); }

private:
    void write() {
        EnvScope& scope = EnvScope::on(root_);
        scope.write(env::colorScheme, appearance_.colorScheme());
        scope.write(env::reduceMotion, appearance_.reduceMotion());
        scope.write(env::accentColor, appearance_.accentColor());
        frameClockFor(root_).setAnimationsEnabled(!appearance_.reduceMotion());
    }

    QWidget* root_;
    platform::SystemAppearance& appearance_;
    platform::SystemAppearance::ObserverId observer_ = 0;
};

}  // namespace

void installSystemAppearance(QWidget* root, platform::SystemAppearance& appearance) {
    new AppearanceBridge(root, appearance);
}

}  // namespace componentkit
