#pragma once

// The application's windows by identifier: each is made on first open, raised when already
// open, and made afresh after it closed (no state is restored).

#include <QPointer>
#include <QRect>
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
    // None (invalid): the content's own size.
    QSize defaultSize;
    // The content's minimum; the window is never smaller. None: the content's layout decides.
    QSize minimumSize;
    // The content's maximum; QWIDGETSIZE_MAX where it has none.
    QSize maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // Centred on the screen when it opens (the first time only, when it remembers its frame).
    bool centred = false;
    // Opens again, in this run, where and as large as it was when it last closed.
    bool remembersFrame = false;
    // Without the window manager's frame: the content draws its own window buttons and the
    // window is moved by its background and resized from its edges.
    bool frameless = false;
    // Escape and Ctrl+W close it, when nothing inside took the key first (an open menu, a
    // recorder, a sheet).
    bool closesFromKeyboard = false;
    // Run on the window itself before its content is placed: what it writes there reaches
    // every sheet and dialog parented to the window, not only the content.
    std::function<void(QWidget&)> prepareWindow;
    // Builds the root view placed in the window.
    std::function<std::unique_ptr<QWidget>()> makeContent;
};

class WindowRouter {
public:
    WindowRouter();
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

    class FrameKeeper final : public QObject {
    public:
        std::function<void(QWidget*)> onClose;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };
    // On a window whose scene closes from the keyboard: sees only the keys its content let
    // through.
    class CloseKeys final : public QObject {
    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    std::map<std::string, SceneDescription> scenes_;
    FrameKeeper frameKeeper_;
    CloseKeys closeKeys_;
    std::map<std::string, QPointer<QWidget>> windows_;
    // The frame each window had when it last closed, in this run.
    std::map<std::string, QRect> savedFrames_;
};

}  // namespace orvane
