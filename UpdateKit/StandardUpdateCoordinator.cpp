#include "UpdateKit/StandardUpdateCoordinator.h"

namespace updatekit {

struct StandardUpdateCoordinator::Core {
    std::shared_ptr<UpdateEngine> engine;
    std::shared_ptr<UpdateHooks> hooks;
    Now now;

    UpdateState state;
    std::optional<UpdateError> lastError;
    std::optional<Date> lastCheckDate;
    std::optional<UpdateManifest> activeManifest;
    // Identity of the last download whose signature the back end checked.
    std::optional<std::string> verifiedDownloadId;

    std::optional<UpdateManifest> currentManifest() const {
        switch (state.kind()) {
            case UpdateState::Kind::updateAvailable:
            case UpdateState::Kind::ready:
            case UpdateState::Kind::installing:
            case UpdateState::Kind::completed:
                return state.manifest();
            case UpdateState::Kind::downloading:
            case UpdateState::Kind::error:
            case UpdateState::Kind::idle:
            case UpdateState::Kind::checking:
                return activeManifest;
        }
        return activeManifest;
    }

    void fail(UpdateError error) {
        lastError = error;
        state = UpdateState::error(error);
        hooks->updateFailed(error);
    }

    void endCycle() {
        state = UpdateState::idle();
        activeManifest.reset();
    }
};

namespace {

bool sameIdentity(const std::optional<UpdateManifest>& candidate, const UpdateManifest& manifest) {
    return candidate && candidate->id() == manifest.id();
}

void finish(const StandardUpdateCoordinator::Done& done) {
    if (done) done();
}

}  // namespace

StandardUpdateCoordinator::StandardUpdateCoordinator(std::shared_ptr<UpdateEngine> engine,
                                                     std::shared_ptr<UpdateHooks> hooks, Now now)
    : core_(std::make_shared<Core>()) {
    core_->engine = std::move(engine);
    core_->hooks = std::move(hooks);
    core_->now = std::move(now);
}

const UpdateState& StandardUpdateCoordinator::state() const { return core_->state; }
const std::optional<UpdateError>& StandardUpdateCoordinator::lastError() const { return core_->lastError; }
const std::optional<Date>& StandardUpdateCoordinator::lastCheckDate() const { return core_->lastCheckDate; }
std::optional<UpdateManifest> StandardUpdateCoordinator::availableUpdate() const { return core_->currentManifest(); }

void StandardUpdateCoordinator::checkForUpdates(bool silent, Done done) {
    auto core = core_;
    core->lastError.reset();
    core->state = UpdateState::checking();
    core->hooks->updateCheckStarted(!silent);
    core->lastCheckDate = core->now();
    core->engine->checkForUpdates(silent, [core, done](Result<std::optional<UpdateManifest>> result) {
        if (!result.succeeded()) {
            core->fail(updateErrorFrom(result.error()));
        } else if (const auto& manifest = result.value()) {
            core->activeManifest = *manifest;
            core->state = UpdateState::updateAvailable(*manifest);
            core->hooks->updateAvailable(*manifest);
        } else {
            core->state = UpdateState::idle();
            core->activeManifest.reset();
            core->hooks->updateNoUpdateAvailable();
        }
        finish(done);
    });
}

void StandardUpdateCoordinator::downloadUpdate(const UpdateManifest& manifest, Done done) {
    auto core = core_;
    if (!sameIdentity(core->activeManifest, manifest) && !sameIdentity(core->currentManifest(), manifest)) {
        return finish(done);
    }
    core->verifiedDownloadId.reset();
    core->hooks->updateDownloadStarted(manifest);
    core->engine->downloadUpdate(
        manifest,
        [core](const DownloadProgress& progress) {
            core->state = UpdateState::downloading(progress);
            core->hooks->updateDownloadProgress(progress);
        },
        [core, manifest, done](Result<SignatureCheck> end) {
            if (!end.succeeded()) {
                core->fail(updateErrorFrom(end.error()));
            } else {
                switch (end.value()) {
                    case SignatureCheck::verified:
                        core->verifiedDownloadId = manifest.id();
                        core->state = UpdateState::ready(manifest);
                        core->hooks->updateReadyToInstall(manifest);
                        break;
                    case SignatureCheck::notChecked:
                        core->fail(UpdateError(kUnverifiedDownloadMessage));
                        break;
                }
            }
            finish(done);
        });
}

void StandardUpdateCoordinator::installUpdate(const UpdateManifest& manifest, Done done) {
    auto core = core_;
    if (!sameIdentity(core->currentManifest(), manifest)) return finish(done);
    if (core->verifiedDownloadId != manifest.id()) {
        core->fail(UpdateError(kUnverifiedInstallMessage));
        return finish(done);
    }
    core->state = UpdateState::installing(manifest);
    core->engine->installUpdate(manifest, [core, manifest, done](Result<bool> result) {
        if (!result.succeeded()) {
            core->fail(updateErrorFrom(result.error()));
        } else {
            core->state = UpdateState::completed(manifest, result.value());
            core->hooks->updateInstalled(manifest, result.value());
            core->activeManifest.reset();
        }
        finish(done);
    });
}

void StandardUpdateCoordinator::skipVersion(const std::string& version, Done done) {
    auto core = core_;
    core->engine->skipVersion(version, [core, version, done] {
        core->hooks->updateSkipped(version);
        if (auto current = core->currentManifest(); current && current->version == version) core->endCycle();
        finish(done);
    });
}

void StandardUpdateCoordinator::resetSkippedVersion(Done done) {
    core_->engine->resetSkippedVersion([done] { finish(done); });
}

void StandardUpdateCoordinator::remindMeLater(Done done) {
    auto core = core_;
    core->engine->remindMeLater([core, done] {
        core->endCycle();
        finish(done);
    });
}

void StandardUpdateCoordinator::cancelDownload(Done done) {
    auto core = core_;
    core->engine->cancelDownload([core, done] {
        core->verifiedDownloadId.reset();
        core->endCycle();
        finish(done);
    });
}

void StandardUpdateCoordinator::updateConfiguration(const UpdateConfiguration& configuration, Done done) {
    core_->engine->updateConfiguration(configuration, [done] { finish(done); });
}

void StandardUpdateCoordinator::cleanup(Done done) {
    auto core = core_;
    core->engine->cleanup([core, done] {
        core->verifiedDownloadId.reset();
        core->endCycle();
        finish(done);
    });
}

}  // namespace updatekit
