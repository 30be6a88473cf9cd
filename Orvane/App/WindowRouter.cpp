#include "Orvane/App/WindowRouter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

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
    if (!target) target = create(id, scene->second);
    target->show();
    target->raise();
    target->activateWindow();
    return target;
}

void WindowRouter::dismiss(const std::string& id) {
    if (QWidget* target = window(id)) target->close();
}

QWidget* WindowRouter::create(const std::string& id, const SceneDescription& scene) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QString::fromStdString(id));
    window->setWindowTitle(scene.title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (scene.makeContent) layout->addWidget(scene.makeContent().release());
    window->setMinimumSize(scene.minimumSize);
    window->setMaximumSize(scene.maximumSize);
    window->resize(scene.defaultSize);
    if (scene.centred) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            window->move(area.center() - QPoint(scene.defaultSize.width() / 2, scene.defaultSize.height() / 2));
        }
    }
    windows_[id] = window;
    return window;
}

}  // namespace orvane
