/*
 * Builds a framed menu that deletes itself when it closes, adds one action per item, and pops it
 * up without blocking at the anchor's bottom-left corner. Triggering an action calls the pick
 * handler with that item's position in `items`.
 */
#include "ComponentKit/Pickers/MenuPresenter.h"

#include "ComponentKit/Pickers/FramedMenu.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QAction>
#include <QMenu>

namespace componentkit {

void QtMenuPresenter::present(QWidget* anchor, const std::vector<MenuItem>& items, PickHandler onPick) {
    auto* menu = new FramedMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (std::size_t index = 0; index < items.size(); ++index) {
        const MenuItem& item = items[index];
        // The text goes in as it is: no mnemonic ampersands.
        QString title = QString::fromStdString(item.title).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(title);
        if (item.symbol) action->setIcon(SymbolRegistry::shared().icon(*item.symbol));
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        // Each lambda holds its own index by value. The menu is the connection's context, so the
        // connection ends when the menu is deleted.
        QObject::connect(action, &QAction::triggered, menu, [onPick, index] { onPick(index); });
    }
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace componentkit
