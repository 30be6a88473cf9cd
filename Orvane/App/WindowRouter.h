#pragma once

// The application's windows by identifier: each is made on first open, raised when already
// open, and made afresh after it closed (no state is restored).

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvane {

struct SceneDescription {
    QString title;
    QSize defaultSize;
    // The content's minimum; the window is never smaller.
    QSize minimumSize;
    // The content's maximum; QWIDGETSIZE_MAX where it has none.
    QSize maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    bool centred = false;
    // Builds the root view placed in the window.
    std::function<std::unique_ptr<QWidget>()> makeContent;
};

class WindowRouter {
public:
    WindowRouter() = default;
    ~WindowRouter();
    WindowRouter(const WindowRouter&) = delete;
    WindowRouter& operator=(const WindowRouter&) = delete;

    void registerScene(const std::string& id, SceneDescription scene);

    // Shows the window, creating it when none is open; returns it, or null for an unknown id.
    QWidget* open(const std::string& id);
    // Closes the window when it is open.
    void dismiss(const std::string& id);
    // The open window, or null.
    QWidget* window(const std::string& id) const;

private:
    QWidget* create(const std::string& id, const SceneDescription& scene);

    std::map<std::string, SceneDescription> scenes_;
    std::map<std::string, QPointer<QWidget>> windows_;
};

}  // namespace orvane
