/*
 * Renders a widget offscreen, at a given device-pixel scale, into a transparent premultiplied ARGB
 * image, and saves that image as a PNG. The file goes in a folder taken from an environment
 * variable, or else in a folder under the working directory.
 */
#include "ComponentKit/RenderToPng.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace componentkit {

QImage renderWidget(QWidget& widget, double scale) {
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) layout->activate();
    // A widget never resized explicitly takes its size hint, at least 1×1 so the image is never
    // empty. The layout runs again afterwards so that the children fit the new size.
    if (widget.size().isEmpty() || !widget.testAttribute(Qt::WA_Resized)) widget.resize(widget.sizeHint().expandedTo(QSize(1, 1)));
    if (QLayout* layout = widget.layout()) layout->activate();
    // Pixel sizes round up: a 101×40 widget at scale 1.5 gives a 152×60 image.
    QSize pixels(int(std::ceil(widget.width() * scale)), int(std::ceil(widget.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

bool renderToPng(QWidget& widget, const QString& path, double scale) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return renderWidget(widget, scale).save(path, "PNG");
}

QString reviewImagePath(const QString& name) {
    QString dir = qEnvironmentVariable("ORVANE_REVIEW_DIR");
    if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("review"));
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

}  // namespace componentkit
