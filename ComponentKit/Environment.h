#pragma once

// Design tokens attached to widgets. An EnvScope on a widget holds a chain of writes for that
// widget and everything inside it; a read walks outward along parentWidget(), innermost write
// first, and falls back to the token's default.
//
//   EnvScope::on(root).append(writes::appTheme(AppTheme::standard()));
//   EnvScope::on(row).write(env::minControlHeight, 40.0);
//
// Widgets read through an EnvReader, which remembers what it read: when a write above it
// changes one of those values (or the widget moves to another parent) the reader's callback
// runs, by default update() and updateGeometry(). A write of an equal value changes nothing.

#include "ComponentKit/EnvChain.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace componentkit {

class EnvScope final : public QObject {
    Q_OBJECT

public:
    // The scope of `widget`, created on first use and owned by the widget.
    static EnvScope& on(QWidget* widget);
    // The scope of `widget`, or null when it has none.
    static EnvScope* find(const QWidget* widget);

    const EnvChain& chain() const { return chain_; }

    // Replaces every write; readers below hear of it when the chain differs.
    void setChain(EnvChain chain);
    // Adds writes outside the present ones.
    void append(const EnvChain& outer);
    // Sets `key` where this scope already writes it, else adds the write outermost.
    template <typename T>
    void write(const EnvKey<T>& key, T value) {
        if (chain_.assign(key, std::move(value))) changed();
    }
    void remove(const void* key);

private:
    explicit EnvScope(QWidget* widget);
    void changed();

    QWidget* widget_;
    EnvChain chain_;
};

class Environment {
public:
    // The value of `key` as `widget` sees it.
    template <typename T>
    static T read(const QWidget* widget, const EnvKey<T>& key) {
        auto value = lookup(widget, &key);
        return value ? *static_cast<const T*>(value.get()) : key.defaultValue;
    }

    static std::shared_ptr<const void> lookup(const QWidget* widget, const void* key);
    // Tells every reader in `widget`'s subtree to check its values again.
    static void refreshSubtree(QWidget* widget);
};

// Keep one as a widget member (`EnvReader env_{this};`) or create it with new: either way the
// widget owns it. Read tokens in paintEvent or sizeHint: `env_(env::cornerRadius)`.
class EnvReader final : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    // Owned by `widget`. Without a callback, a change repaints and re-lays out the widget.
    explicit EnvReader(QWidget* widget, Callback onChange = {});

    template <typename T>
    T read(const EnvKey<T>& key) {
        T value = Environment::read(widget_, key);
        remember(&key, std::make_shared<const T>(value), &rereadThunk<T>, &equalThunk<T>);
        return value;
    }
    template <typename T>
    T operator()(const EnvKey<T>& key) {
        return read(key);
    }

    QWidget* widget() const { return widget_; }
    void setCallback(Callback onChange) { onChange_ = std::move(onChange); }

    // Re-reads every remembered value; runs the callback once when any differs.
    void refresh();

private:
    struct Dependency {
        const void* key;
        std::shared_ptr<const void> value;
        std::shared_ptr<const void> (*reread)(const QWidget*, const void* key);
        bool (*equal)(const void*, const void*);
    };

    template <typename T>
    static std::shared_ptr<const void> rereadThunk(const QWidget* widget, const void* key) {
        return std::make_shared<const T>(Environment::read(widget, *static_cast<const EnvKey<T>*>(key)));
    }
    template <typename T>
    static bool equalThunk(const void* a, const void* b) {
        return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    }

    void remember(const void* key, std::shared_ptr<const void> value,
                  std::shared_ptr<const void> (*reread)(const QWidget*, const void*),
                  bool (*equal)(const void*, const void*));

    QWidget* widget_;
    Callback onChange_;
    std::vector<Dependency> dependencies_;
};

}  // namespace componentkit
