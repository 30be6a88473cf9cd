#pragma once

// The general clipboard behind a seam, so that tests can accept or refuse the text.

#include <string>

namespace orvane::settings {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's contents with plain `text`; false when it was not taken.
    virtual bool setText(const std::string& text) = 0;
};

// The application's clipboard (Qt's); the text counts as taken when it reads back unchanged.
class QtClipboard final : public Clipboard {
public:
    bool setText(const std::string& text) override;
};

}  // namespace orvane::settings
