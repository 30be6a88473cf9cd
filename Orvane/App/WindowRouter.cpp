#include "Orvane/App/WindowRouter.h"

#include "ComponentKit/Windows/WindowResize.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

WindowRouter::~WindowRouter() {
    for (auto& [id, window] : windows_) delete window.data();
}

void WindowRouter::registerScene(const std::string& id, SceneDescription scene) { scenes_[id] = std::move(scene); }

QWidget* WindowRouter::window(const std::string& id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* WindowRouter::open(const std::string& id) {
    auto scene = scenes_.find(id);
    if (scene == scenes_.end()) return nullptr;
    QWidget* target = window(id);
    if (!target) {
        target = create(id, scene->second);
    } else if (QWindow* native = target->windowHandle(); native && !native->isExposed()) {
        // Its native window may be gone, destroyed by another client while Qt still counts
        // the widget as shown, and showing it again would map nothing: it gets a new one.
        // (A minimized window takes the same road, and comes back as asked.)
        target->hide();
        native->destroy();
    }
    target->show();
    target->raise();
    target->activateWindow();
    return target;
}

void WindowRouter::dismiss(const std::string& id) {
    if (QWidget* target = window(id)) target->close();
}

QWidget* WindowRouter::create(const std::string& id, const SceneDescription& scene) {
    Qt::WindowFlags flags = Qt::Window;
    if (scene.frameless) flags |= Qt::FramelessWindowHint;
    auto* window = new QWidget(nullptr, flags);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QString::fromStdString(id));
    window->setWindowTitle(scene.title);
    if (scene.prepareWindow) scene.prepareWindow(*window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (scene.makeContent) layout->addWidget(scene.makeContent().release());
    if (scene.minimumSize.isValid()) window->setMinimumSize(scene.minimumSize);
    window->setMaximumSize(scene.maximumSize);
    if (scene.defaultSize.isValid()) {
        window->resize(scene.defaultSize);
    } else {
        // As large as the content needs, its height for that width (adjustSize would cap it
        // at two thirds of the screen and cut it).
        QLayout* content = window->layout();
        content->activate();
        QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());
        if (content->hasHeightForWidth()) size.setHeight(std::max(size.height(), content->totalHeightForWidth(size.width())));
        window->resize(size);
    }
    if (scene.frameless) componentkit::resizableFromEdges(window);
    if (auto saved = savedFrames_.find(id); saved != savedFrames_.end()) {
        // Where the user left it wins over any placement, as long as it is still on a screen.
        window->resize(saved->second.size());
        if (QGuiApplication::screenAt(saved->second.center())) window->move(saved->second.topLeft());
    } else if (scene.centred) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = window->size();
            window->move(area.x() + std::max(0, (area.width() - size.width()) / 2),
                         area.y() + std::max(0, (area.height() - size.height()) / 2));
        }
    }
    window->installEventFilter(&frameKeeper_);
    if (scene.closesFromKeyboard) window->installEventFilter(&closeKeys_);
    windows_[id] = window;
    return window;
}

WindowRouter::WindowRouter() {
    frameKeeper_.onClose = [this](QWidget* closing) {
        const std::string id = closing->objectName().toStdString();
        // The frame's top-left corner with the content's size: what move() and resize() take.
        auto scene = scenes_.find(id);
        if (scene != scenes_.end() && scene->second.remembersFrame) savedFrames_[id] = QRect(closing->pos(), closing->size());
    };
}

bool WindowRouter::FrameKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && onClose) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) onClose(widget);
    }
    return false;
}

bool WindowRouter::CloseKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
    if (!escape && !key->matches(QKeySequence::Close)) return false;
    static_cast<QWidget*>(watched)->close();
    return true;
}

}  // namespace orvane
