/*
 * Runs the update cycle by forwarding each step to the engine and reporting each outcome to the
 * hooks, with all state held in a Core that only the coordinator owns. Each operation changes
 * state synchronously where it can, calls the engine, and finishes in a completion built by
 * withCore, which reaches the Core through a weak pointer and then calls done. Every failure
 * passes through Core::fail. Installing needs verifiedDownloadId to equal the manifest's identity;
 * it is set only when a download ends with SignatureCheck::verified and is cleared when a new
 * download starts, on cancel and on cleanup.
 */
#include "UpdateKit/StandardUpdateCoordinator.h"

namespace updatekit {

struct StandardUpdateCoordinator::Core {
    std::shared_ptr<UpdateEngine> engine;
    std::shared_ptr<UpdateHooks> hooks;
    Now now;

    UpdateState state;
    std::optional<UpdateError> lastError;
    std::optional<Date> lastCheckDate;
    // The manifest the last successful check found; it stays while state is downloading or error,
    // which carry none, and is dropped when a cycle ends or an install completes.
    std::optional<UpdateManifest> activeManifest;
    // Identity of the last download whose signature the back end checked.
    std::optional<std::string> verifiedDownloadId;

    // States that carry a manifest give their own; the others fall back to activeManifest. During
    // a download, for example, state holds only progress, so this still returns the checked
    // manifest.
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
        // Reached only for a Kind value outside the listed ones.
        return activeManifest;
    }

    // activeManifest is left as it is, so after a failed download the same manifest still passes
    // downloadUpdate's identity check and can be tried again.
    void fail(UpdateError error) {
        lastError = error;
        state = UpdateState::error(error);
        hooks->updateFailed(error);
    }

    // Does not touch verifiedDownloadId; cancelDownload and cleanup clear it themselves before
    // calling this.
    void endCycle() {
        state = UpdateState::idle();
        activeManifest.reset();
    }
};

namespace {

// Compares identities only, so manifests differing in other fields still match; an empty candidate
// never matches.
bool sameIdentity(const std::optional<UpdateManifest>& candidate, const UpdateManifest& manifest) {
    return candidate && candidate->id() == manifest.id();
}

void finish(const StandardUpdateCoordinator::Done& done) {
    if (done) done();
}

// A completion the back end keeps must not keep the coordinator alive (the core owns the back
// end, so that would be a cycle): it reaches the core only while the coordinator exists, and
// always ends the caller's operation.
template <typename CorePtr, typename Body>
auto withCore(const CorePtr& core, StandardUpdateCoordinator::Done done, Body body) {
    // done runs after body, so when the caller's operation ends, state and hooks already reflect
    // the outcome.
    return [weak = std::weak_ptr(core), done = std::move(done), body = std::move(body)](auto&&... args) {
        if (auto alive = weak.lock()) body(*alive, std::forward<decltype(args)>(args)...);
        finish(done);
    };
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
    // The check date is taken when the check starts, before the engine answers, and is kept even
    // if the check fails.
    core->lastCheckDate = core->now();
    // Three outcomes: an error goes to fail; a manifest becomes both activeManifest and the
    // updateAvailable state; no manifest returns to idle with activeManifest cleared.
    core->engine->checkForUpdates(silent, withCore(core, done, [](Core& core, Result<std::optional<UpdateManifest>> result) {
        if (!result.succeeded()) {
            core.fail(updateErrorFrom(result.error()));
        } else if (const auto& manifest = result.value()) {
            core.activeManifest = *manifest;
            core.state = UpdateState::updateAvailable(*manifest);
            core.hooks->updateAvailable(*manifest);
        } else {
            core.state = UpdateState::idle();
            core.activeManifest.reset();
            core.hooks->updateNoUpdateAvailable();
        }
    }));
}

void StandardUpdateCoordinator::downloadUpdate(const UpdateManifest& manifest, Done done) {
    auto core = core_;
    // A manifest is accepted when its identity matches the checked one or the state's own.
    // Example: after a check found version 2.0 build 5, a manifest for 2.0 build 6 has a different
    // identity, so nothing changes and done is called at once.
    if (!sameIdentity(core->activeManifest, manifest) && !sameIdentity(core->currentManifest(), manifest)) {
        return finish(done);
    }
    // Cleared before the engine starts so a verification from an earlier download cannot carry
    // over to this one.
    core->verifiedDownloadId.reset();
    core->hooks->updateDownloadStarted(manifest);
    core->engine->downloadUpdate(
        manifest,
        [weak = std::weak_ptr(core)](const DownloadProgress& progress) {
            if (auto core = weak.lock()) {
                core->state = UpdateState::downloading(progress);
                core->hooks->updateDownloadProgress(progress);
            }
        },
        withCore(core, done, [manifest](Core& core, Result<SignatureCheck> end) {
            if (!end.succeeded()) {
                core.fail(updateErrorFrom(end.error()));
                return;
            }
            switch (end.value()) {
                case SignatureCheck::verified:
                    core.verifiedDownloadId = manifest.id();
                    core.state = UpdateState::ready(manifest);
                    core.hooks->updateReadyToInstall(manifest);
                    break;
                // An unchecked download leaves verifiedDownloadId empty, so a later installUpdate
                // for it fails.
                case SignatureCheck::notChecked:
                    core.fail(UpdateError(kUnverifiedDownloadMessage));
                    break;
            }
        }));
}

void StandardUpdateCoordinator::installUpdate(const UpdateManifest& manifest, Done done) {
    auto core = core_;
    // Only the manifest in hand, matched by identity, can be installed; any other is ignored and
    // done is called at once.
    if (!sameIdentity(core->currentManifest(), manifest)) return finish(done);
    // A matching manifest without a verified download becomes an error without reaching the
    // engine.
    if (core->verifiedDownloadId != manifest.id()) {
        core->fail(UpdateError(kUnverifiedInstallMessage));
        return finish(done);
    }
    core->state = UpdateState::installing(manifest);
    core->engine->installUpdate(manifest, withCore(core, done, [manifest](Core& core, Result<bool> result) {
        if (!result.succeeded()) {
            core.fail(updateErrorFrom(result.error()));
        } else {
            // The completed state keeps the manifest, so availableUpdate still returns it after
            // activeManifest is cleared.
            core.state = UpdateState::completed(manifest, result.value());
            core.hooks->updateInstalled(manifest, result.value());
            core.activeManifest.reset();
        }
    }));
}

void StandardUpdateCoordinator::skipVersion(const std::string& version, Done done) {
    core_->engine->skipVersion(version, withCore(core_, done, [version](Core& core) {
        core.hooks->updateSkipped(version);
        // The hook fires on every skip, but the cycle ends only when the skipped string equals the
        // version of the manifest in hand; the build number is not compared.
        if (auto current = core.currentManifest(); current && current->version == version) core.endCycle();
    }));
}

void StandardUpdateCoordinator::resetSkippedVersion(Done done) {
    // No state changes here, so only done is wrapped, without the Core.
    core_->engine->resetSkippedVersion([done] { finish(done); });
}

void StandardUpdateCoordinator::remindMeLater(Done done) {
    core_->engine->remindMeLater(withCore(core_, done, [](Core& core) { core.endCycle(); }));
}

void StandardUpdateCoordinator::cancelDownload(Done done) {
    core_->engine->cancelDownload(withCore(core_, done, [](Core& core) {
        core.verifiedDownloadId.reset();
        core.endCycle();
    }));
}

void StandardUpdateCoordinator::updateConfiguration(const UpdateConfiguration& configuration, Done done) {
    core_->engine->updateConfiguration(configuration, [done] { finish(done); });
}

void StandardUpdateCoordinator::cleanup(Done done) {
    core_->engine->cleanup(withCore(core_, done, [](Core& core) {
        core.verifiedDownloadId.reset();
        core.endCycle();
    }));
}

}  // namespace updatekit
