#include "ComponentKit/Forms/KeybindingRecorderMonitor.h"

#include "ComponentKit/Forms/QtKeyTranslation.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace componentkit {

ApplicationKeyMonitor::ApplicationKeyMonitor(QObject* parent) : QObject(parent) {}

ApplicationKeyMonitor::~ApplicationKeyMonitor() {
    entries_.clear();
    decided_.reset();
    updateFilter();
}

LocalKeyMonitor::Token ApplicationKeyMonitor::add(Handler handler) {
    if (!handler || !QCoreApplication::instance()) return {};
    const std::uint64_t id = next_++;
    entries_.push_back({id, std::move(handler)});
    updateFilter();
    return Token{id};
}

void ApplicationKeyMonitor::remove(Token token) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.id == token.value; });
    updateFilter();
}

void ApplicationKeyMonitor::updateFilter() {
    QCoreApplication* app = QCoreApplication::instance();
    // A key swallowed at its shortcut override is still to be swallowed as a key press, even
    // when the handler that swallowed it has gone meanwhile.
    const bool swallowPending = decided_ && decided_->second == KeyDisposition::swallow;
    const bool wanted = (!entries_.empty() || swallowPending) && app;
    if (wanted == filtering_) return;
    filtering_ = wanted;
    if (!app) return;
    if (wanted) {
        app->installEventFilter(this);
    } else {
        app->removeEventFilter(this);
    }
}

bool ApplicationKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (entries_.empty() && !decided_) return false;
    const bool override = event->type() == QEvent::ShortcutOverride;
    // The window passes its key presses on to the focus widget; one sighting is enough.
    if ((!override && event->type() != QEvent::KeyPress) || !watched->isWidgetType()) return false;
    auto& key = *static_cast<QKeyEvent*>(event);
    const TranslatedKeyPress press = translateKeyPress(key);
    if (press.isModifierKey) return false;
    const Sighting sighting{key.key(), key.modifiers(), key.nativeScanCode(), key.timestamp(), key.isAutoRepeat()};
    // The handlers decide once per key, when Qt first asks whether a shortcut may take it: a
    // key they swallow is kept from every shortcut and then swallowed as a key press; a key
    // they deliver goes on as usual, to its shortcut if it has one, else to the focus widget.
    KeyDisposition disposition;
    if (decided_ && decided_->first == sighting) {
        disposition = decided_->second;
    } else {
        disposition = decide(KeyDown{press.virtualKey, press.flags, press.characters});
        decided_ = std::make_pair(sighting, disposition);
    }
    if (override) {
        if (disposition == KeyDisposition::deliver) return false;
        event->accept();
        return true;
    }
    decided_.reset();
    updateFilter();
    return disposition == KeyDisposition::swallow;
}

KeyDisposition ApplicationKeyMonitor::decide(const KeyDown& down) {
    // The latest handler first; a handler may remove itself or others while it runs.
    std::vector<std::uint64_t> order;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) order.push_back(it->id);
    for (std::uint64_t id : order) {
        auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
        if (entry == entries_.end()) continue;
        Handler handler = entry->handler;  // the entry may go while it runs
        if (handler(down) == KeyDisposition::swallow) return KeyDisposition::swallow;
    }
    return KeyDisposition::deliver;
}

}  // namespace componentkit
