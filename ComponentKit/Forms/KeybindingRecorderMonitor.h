#pragma once

// Watching the key-downs that reach this application, for as long as a handler is installed.
// Nothing system-wide: keys typed into other applications are never seen.

#include "Platform/EventFlags.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
// handler is installed. While it is present no application shortcut fires (it takes every
// shortcut override), so a key a handler swallows never triggers an action first; keys the
// handlers deliver reach the focus widget as usual. Presses of modifier keys alone are flag
// changes, not key-downs, and are not passed on.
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

    void updateFilter();

    std::vector<Entry> entries_;
    std::uint64_t next_ = 1;
    bool filtering_ = false;
};

}  // namespace componentkit
