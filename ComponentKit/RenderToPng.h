#pragma once

// Saves what a widget draws to a PNG file, for reviewing looks without a display.

#include <QImage>
#include <QString>

class QWidget;

namespace componentkit {

// Lays the widget out (at its size hint when it has no size yet) and renders it with its
// children at `scale` device pixels per point.
QImage renderWidget(QWidget& widget, double scale = 2.0);

// False when the file could not be written; missing folders are created.
bool renderToPng(QWidget& widget, const QString& path, double scale = 2.0);

// Where review images go: $ORVANE_REVIEW_DIR, else "review" under the working folder.
QString reviewImagePath(const QString& name);

}  // namespace componentkit
