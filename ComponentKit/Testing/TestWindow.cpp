// A plain window whose application id is the first argument: under Wayland the desktop-file
// name is the toplevel's app_id. It stays until it is closed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Window final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    QGuiApplication::setDesktopFileName(QString::fromUtf8(argv[1]));
    Window window;
    window.setTitle(QString::fromUtf8(argv[1]));
    window.resize(200, 120);
    window.show();
    return app.exec();
}
