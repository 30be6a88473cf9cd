/*
 * Puts plain text on Qt's application clipboard and judges success by reading it back.
 */
#include "Orvane/Settings/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvane::settings {

bool QtClipboard::setText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QString value = QString::fromStdString(text);
    clipboard->clear();
    clipboard->setText(value);
    return clipboard->text() == value;
}

}  // namespace orvane::settings
