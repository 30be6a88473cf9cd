/*
 * Hosts one content widget per selected branch in a margin-free vertical layout. select() with a
 * new branch discards the old content and asks the factory for fresh content. Selecting the
 * current branch again only replaces the host's environment chain. The helpers map each enum case,
 * or a theme's preset, to a branch number.
 */
#include "ComponentKit/BranchHost.h"

#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"

#include <QVBoxLayout>

namespace componentkit {

BranchHost::BranchHost(ContentFactory makeContent, QWidget* parent)
    : QWidget(parent), makeContent_(std::move(makeContent)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void BranchHost::select(int branch, EnvChain writes) {
    if (branch_ == branch) {
        EnvScope::on(this).setChain(std::move(writes));
        return;
    }
    if (content_) {
        // The old content may be the one asking for the switch, so it goes once control
        // returns to the event loop.
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    branch_ = branch;
    // The chain is set before the factory runs, so new content reads the new writes from its first
    // build.
    EnvScope::on(this).setChain(std::move(writes));
    content_ = makeContent_(branch);
    // A factory that returns null leaves the host empty, with the branch still recorded.
    if (content_) layout_->addWidget(content_);
}

void selectPreset(BranchHost& host, ComponentPreset preset) { host.select(int(preset), writes::componentPreset(preset)); }

void selectPersonality(BranchHost& host, ComponentPersonality personality) {
    host.select(int(personality), writes::componentPersonality(personality));
}

void selectTheme(BranchHost& host, const AppTheme& theme) { host.select(int(theme.preset), writes::appTheme(theme)); }

}  // namespace componentkit
