#pragma once

// Watching the key-downs that reach this application, for as long as a handler is installed.
// Nothing system-wide: keys typed into other applications are never seen.

#include "Platform/EventFlags.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace componentkit {

struct KeyDown {
    std::optional<std::uint16_t> virtualKey;  // none for a key with no virtual key code
    platform::EventFlags flags = 0;
    std::string characters;  // ignoring modifiers but Shift; may be empty
    friend bool operator==(const KeyDown&, const KeyDown&) = default;
};

enum class KeyDisposition { deliver, swallow };

class LocalKeyMonitor {
public:
    using Handler = std::function<KeyDisposition(const KeyDown&)>;
    // Names one installed handler; a default token names none.
    struct Token {
        std::uint64_t value = 0;
        explicit operator bool() const { return value != 0; }
        friend bool operator==(Token, Token) = default;
    };

    virtual ~LocalKeyMonitor() = default;

    // Calls `handler` on the main thread for every key-down of the application until removed.
    // May give no token, and then nothing is installed.
    virtual Token add(Handler handler) = 0;
    // Idempotent.
    virtual void remove(Token token) = 0;
};

// The monitor for a Qt application: one application event filter, present only while a
// handler is installed. The handlers see each key when Qt first asks whether a shortcut may
// take it: a key they swallow never triggers a shortcut or reaches a widget; a key they
// deliver goes on as usual, to its shortcut or the focus widget. Presses of modifier keys
// alone are flag changes, not key-downs, and are not passed on.
class ApplicationKeyMonitor final : public QObject, public LocalKeyMonitor {
    Q_OBJECT

public:
    explicit ApplicationKeyMonitor(QObject* parent = nullptr);
    ~ApplicationKeyMonitor() override;

    Token add(Handler handler) override;
    void remove(Token token) override;

    bool isFiltering() const { return filtering_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };

    // What tells one key event from another as Qt passes it along.
    struct Sighting {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint64 timestamp;
        bool autoRepeat;
        friend bool operator==(const Sighting&, const Sighting&) = default;
    };

    void updateFilter();
    KeyDisposition decide(const KeyDown& down);

    // The handlers' decision on the key under way, from its shortcut override to its press.
    std::optional<std::pair<Sighting, KeyDisposition>> decided_;
    std::vector<Entry> entries_;
    std::uint64_t next_ = 1;
    bool filtering_ = false;
};

}  // namespace componentkit
