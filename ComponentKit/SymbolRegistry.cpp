#include "ComponentKit/SymbolRegistry.h"

#include "ComponentKit/DrawnSymbols.h"

#include <QGuiApplication>
#include <QPalette>

#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace componentkit {

namespace {

// Symbol name to the freedesktop icon name that stands for it; the "-symbolic" icons are
// single-colour, so they can be tinted.
// Those drawn by DrawnSymbols keep an entry here for the name table, but paint as our own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 39> kSymbols{{
    {"accessibility", "preferences-desktop-accessibility-symbolic"},
    {"arrow.down.circle.fill", "go-down-symbolic"},
    {"arrow.right", "go-next-symbolic"},
    {"arrow.trianglehead.clockwise", "view-refresh-symbolic"},
    {"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic"},
    {"asterisk", "emoji-symbols-symbolic"},
    {"capslock", "go-up-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"chevron.up", "pan-up-symbolic"},
    {"chevron.up.chevron.down", "pan-down-symbolic"},
    {"circle", "radio-symbolic"},
    {"command", "preferences-desktop-keyboard-symbolic"},
    {"exclamationmark.circle.fill", "dialog-error-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"gear", "emblem-system-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"hand.point.up.left", "input-mouse-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"info.circle.fill", "dialog-information-symbolic"},
    {"keyboard", "input-keyboard-symbolic"},
    {"keyboard.badge.eye", "input-keyboard-symbolic"},
    {"list.bullet.rectangle", "view-list-bullet-symbolic"},
    {"magnifyingglass", "edit-find-symbolic"},
    {"minus", "list-remove-symbolic"},
    {"plus", "list-add-symbolic"},
    {"power", "system-shutdown-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"square.stack.3d.up", "view-paged-symbolic"},
    {"textformat", "font-select-symbolic"},
    {"textformat.size", "preferences-desktop-font-symbolic"},
    {"waveform", "audio-x-generic-symbolic"},
    {"wrench.and.screwdriver", "applications-engineering-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"xmark.circle.fill", "process-stop-symbolic"},
    {"star", "starred-symbolic"},
}};

// Used when the desktop's own theme lacks an icon, or when there is no desktop theme at all
// (offscreen tests).
constexpr const char* kFallbackTheme = "Adwaita";

}  // namespace

SymbolRegistry::SymbolRegistry() {
    // Platforms without a desktop theme (offscreen, minimal) search only Qt's resources, so the
    // standard icon folders are added once.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList standard =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& path : standard) {
        if (!paths.contains(path)) paths.append(path);
    }
    QIcon::setThemeSearchPaths(paths);
    // Without a desktop, X11 reports "hicolor", the bare base theme that holds no symbols.
    auto unset = [](const QString& theme) { return theme.isEmpty() || theme == QLatin1String("hicolor"); };
    if (unset(QIcon::fallbackThemeName())) QIcon::setFallbackThemeName(kFallbackTheme);
    if (unset(QIcon::themeName())) QIcon::setThemeName(kFallbackTheme);
}

const SymbolRegistry& SymbolRegistry::shared() {
    static const SymbolRegistry registry;
    return registry;
}

std::optional<std::string_view> SymbolRegistry::themeIconName(std::string_view symbol) const {
    auto it = std::find_if(kSymbols.begin(), kSymbols.end(), [symbol](const auto& entry) { return entry.first == symbol; });
    if (it == kSymbols.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string_view> SymbolRegistry::symbolNames() const {
    std::vector<std::string_view> names;
    for (const auto& entry : kSymbols) names.push_back(entry.first);
    return names;
}

QIcon SymbolRegistry::icon(std::string_view symbol) const {
    if (drawnSymbolPath(symbol, QRectF(0, 0, 1, 1))) {
        // Our own glyph, in the text colour of the moment.
        const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
        QIcon drawn;
        for (int size : {16, 22, 24, 32, 48, 64}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            paint(painter, QRectF(0, 0, size, size), symbol, color);
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }
    auto name = themeIconName(symbol);
    if (!name) return {};
    return QIcon::fromTheme(QString::fromUtf8(name->data(), qsizetype(name->size())));
}

bool SymbolRegistry::paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& color) const {
    // The shapes the icon themes lack are ours, drawn as vectors at any size.
    if (auto path = drawnSymbolPath(symbol, rect)) {
        if (path->isEmpty()) return false;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(*path, color);
        painter.restore();
        return true;
    }
    QIcon source = icon(symbol);
    double side = std::min(rect.width(), rect.height());
    if (source.isNull() || side <= 0) return false;
    double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    int pixels = int(std::ceil(side * scale));
    QPixmap pixmap = source.pixmap(QSize(pixels, pixels));
    if (pixmap.isNull()) return false;
    // Keep the icon's shape, take the colour.
    QImage tinted = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
    }
    QRectF target(0, 0, side, side);
    target.moveCenter(rect.center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, tinted);
    painter.restore();
    return true;
}

}  // namespace componentkit
