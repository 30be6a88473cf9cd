#pragma once

// Opens a pop-up menu of items under a control and reports the item picked. Controls own one
// and take another for tests.

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace componentkit {

struct MenuItem {
    std::optional<std::string> symbol;
    std::string title;  // shown as plain text
    bool checked = false;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

class MenuPresenter {
public:
    using PickHandler = std::function<void(std::size_t index)>;
    virtual ~MenuPresenter() = default;
    // Shows `items` below `anchor`; `onPick` runs with the index of the item chosen, if any.
    virtual void present(QWidget* anchor, const std::vector<MenuItem>& items, PickHandler onPick) = 0;
};

// A QMenu that opens without blocking and deletes itself when it closes.
class QtMenuPresenter final : public MenuPresenter {
public:
    void present(QWidget* anchor, const std::vector<MenuItem>& items, PickHandler onPick) override;
};

}  // namespace componentkit
