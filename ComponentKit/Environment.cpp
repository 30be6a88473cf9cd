/*
 * Attaches an EnvScope to a widget through a dynamic property and answers reads by walking
 * parentWidget() outward until a scope with writes is found; that scope's chain then falls back on
 * the widgets above it. A scope change or a reparent calls refreshSubtree, which asks each
 * EnvReader below to read its remembered keys again and run its callback once if any value
 * differs. Reparent news comes from one application-wide event filter, installed by the first
 * reader built while a QCoreApplication exists.
 */
#include "ComponentKit/Environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

namespace componentkit {

namespace {

constexpr const char* kScopeProperty = "_componentkit_envScope";
constexpr const char* kTrackerProperty = "_componentkit_reparentTracker";

// The writes of `widget` and its ancestors.
class WidgetSource final : public EnvSource {
public:
    explicit WidgetSource(const QWidget* widget) : widget_(widget) {}

    // The first widget on the walk whose scope has writes settles the read. Its chain answers, and
    // for keys it lacks it falls back on a source built on the parent, so the walk goes on outward
    // from there. Scopes with empty chains are skipped.
    std::shared_ptr<const void> lookup(const void* key) const override {
        for (const QWidget* w = widget_; w; w = w->parentWidget()) {
            const EnvScope* scope = EnvScope::find(w);
            if (scope && !scope->chain().empty()) return scope->chain().lookup(key, 0, WidgetSource(w->parentWidget()));
        }
        return nullptr;
    }

private:
    const QWidget* widget_;
};

// A widget that moves to another parent may now sit under other writes. Qt tells only the
// moved widget, so one application-wide filter passes the news to every reader below it.
class ReparentTracker final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            Environment::refreshSubtree(static_cast<QWidget*>(watched));
        }
        // Returning false lets the event go on to the watched widget as usual.
        return false;
    }
};

void ensureReparentTracker() {
    QCoreApplication* app = QCoreApplication::instance();
    // The flag on the application keeps it to one filter however many readers are built. With no
    // application yet, nothing is installed and a later reader tries again.
    if (!app || app->property(kTrackerProperty).toBool()) return;
    app->installEventFilter(new ReparentTracker(app));
    app->setProperty(kTrackerProperty, true);
}

}  // namespace

EnvScope::EnvScope(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

EnvScope& EnvScope::on(QWidget* widget) {
    if (EnvScope* existing = find(widget)) return *existing;
    return *new EnvScope(widget);
}

EnvScope* EnvScope::find(const QWidget* widget) {
    QVariant value = widget->property(kScopeProperty);
    if (!value.isValid()) return nullptr;
    return static_cast<EnvScope*>(value.value<QObject*>());
}

void EnvScope::setChain(EnvChain chain) {
    if (chain == chain_) return;
    chain_ = std::move(chain);
    changed();
}

void EnvScope::append(const EnvChain& outer) {
    if (outer.empty()) return;
    chain_.then(outer);
    changed();
}

void EnvScope::remove(const void* key) {
    if (chain_.remove(key)) changed();
}

void EnvScope::changed() { Environment::refreshSubtree(widget_); }

std::shared_ptr<const void> Environment::lookup(const QWidget* widget, const void* key) {
    return WidgetSource(widget).lookup(key);
}

void Environment::refreshSubtree(QWidget* widget) {
    // A callback may delete widgets further down the list.
    std::vector<QPointer<EnvReader>> readers;
    for (EnvReader* reader : widget->findChildren<EnvReader*>()) readers.emplace_back(reader);
    for (const auto& reader : readers) {
        if (reader) reader->refresh();
    }
}

EnvReader::EnvReader(QWidget* widget, Callback onChange)
    : QObject(widget), widget_(widget), onChange_(std::move(onChange)) {
    ensureReparentTracker();
}

void EnvReader::remember(const void* key, std::shared_ptr<const void> value,
                         std::shared_ptr<const void> (*reread)(const QWidget*, const void*),
                         bool (*equal)(const void*, const void*)) {
    for (Dependency& dependency : dependencies_) {
        // A second read of the same key only replaces the stored value. The reread and equal
        // functions from the first read stay, and the list never shrinks.
        if (dependency.key == key) {
            dependency.value = std::move(value);
            return;
        }
    }
    dependencies_.push_back({key, std::move(value), reread, equal});
}

void EnvReader::refresh() {
    bool changed = false;
    for (Dependency& dependency : dependencies_) {
        auto now = dependency.reread(widget_, dependency.key);
        // Neither value is null, since both read and rereadThunk wrap their result in make_shared.
        if (dependency.equal(now.get(), dependency.value.get())) continue;
        dependency.value = std::move(now);
        changed = true;
    }
    // A callback, when set, takes the place of the repaint and re-layout. Either one runs at most
    // once per refresh, however many keys changed.
    if (!changed) return;
    if (onChange_) {
        onChange_();
        return;
    }
    widget_->update();
    widget_->updateGeometry();
}

}  // namespace componentkit
