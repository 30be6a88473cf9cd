#pragma once

// The app's side of the input service: the engine the application model drives, the hot-key
// binder (with its flags tap, which the Fn watch uses) and the two input permissions, all
// over one connection to the service. It connects by itself, again after the service went
// away, asks to control the service, and once it does pushes everything the app had set:
// configuration, running, hot keys, the flags watch and the frontmost application. While
// another program controls the service it says which, and takes control once that one is gone.

#include "Orvane/Engine/RemapEngineControl.h"
#include "Orvane/InputService/Protocol.h"
#include "Platform/AccessTrust.h"
#include "Platform/DesktopFrontmost.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/MainLoop.h"
#include "Platform/UnifiedLog.h"
#include "Platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::inputservice {

class InputServiceClient final : public RemapEngineControl, public platform::HotkeyBinder, public platform::AccessTrust {
public:
    // A connected stream socket to a service, or -1 when none can be reached now.
    using Connector = std::function<int()>;
    struct Options {
        platform::Nanoseconds firstRetry = std::chrono::milliseconds(250);
        platform::Nanoseconds longestRetry = std::chrono::seconds(5);
        // How often the frontmost application is read again and, when it changed, sent: a repair
        // for a source that says nothing; changes go out as frontmostChanged() hears them.
        platform::Nanoseconds frontmostPeriod = std::chrono::seconds(2);
    };

    InputServiceClient(platform::MainLoop& loop, Connector connector, const platform::Workspace& workspace,
                       platform::UnifiedLog& log, std::function<void(std::string)> debugLine, Options options);
    ~InputServiceClient() override;
    InputServiceClient(const InputServiceClient&) = delete;
    InputServiceClient& operator=(const InputServiceClient&) = delete;

    // The first attempt to connect; later ones follow by themselves.
    void connect();
    bool isConnected() const { return fd_ >= 0; }
    // The desktop's source reported a change of the frontmost application: it goes to the
    // service now, before anything else this app sends.
    void frontmostChanged() { pollFrontmost(); }
    // The app's wiring: every change the desktop's source reports goes to the service at once,
    // so that the next key is judged by it.
    void followFrontmost(platform::DesktopFrontmost& desktop) {
        desktop.setApplicationObserver([this] { frontmostChanged(); });
    }
    // The frontmost application last sent to the service; nothing before the first.
    const std::optional<std::string>& frontmostSent() const { return frontmostSent_; }
    // The service's last word on this app; nothing while not connected.
    const std::optional<StatusMessage>& status() const { return status_; }
    // This app controls the service.
    bool controls() const { return status_ && status_->controlling; }

    // ---- RemapEngineControl ----
    void start() override;
    void stop() override;
    void update(RemapEngineConfiguration configuration) override;
    bool isRunning() const override { return controls() && status_->running; }
    void setRunningObserver(std::function<void(bool)> observer) override { runningObserver_ = std::move(observer); }
    const RemapEngineConfiguration& configuration() const override { return configuration_; }
    std::uint64_t configurationGeneration() const override { return generation_; }
    std::vector<std::string> keyboardsNotRemapped() const override {
        return status_ ? status_->keyboardsNotRemapped : std::vector<std::string>{};
    }
    void setKeyboardsNotRemappedObserver(std::function<void()> observer) override {
        notRemappedObserver_ = std::move(observer);
    }
    std::vector<std::string> keyboardsLeftAlone() const override {
        return controls() ? status_->keyboardsLeftAlone : std::vector<std::string>{};
    }
    std::optional<std::string> controlledElsewhere() const override { return controlledElsewhere_; }
    void setControlledElsewhereObserver(std::function<void()> observer) override {
        controlledElsewhereObserver_ = std::move(observer);
    }
    KeyRecording keyRecording() const override;
    void setKeyRecordingObserver(std::function<void()> observer) override { keyRecordingObserver_ = std::move(observer); }
    void askToRecordKeysAgain() override;
    // Whether the current keyboard layout's Right Alt is Alt (US English) rather than AltGr; hot
    // keys with Alt hear Right Alt only then.
    void setRightAltIsAlt(bool rightAltIsAlt);

    // ---- HotkeyBinder ----
    std::unique_ptr<platform::HotkeyClient> createClient() override;
    std::unique_ptr<platform::FlagsTap> createFlagsTap(FlagsHandler handler) override;

    // ---- AccessTrust: keys can be posted when the service lets this user in; keyboards can
    // be read when the service reads at least one. ----
    bool isTrustedToPostEvents() const override { return status_ && status_->admitted; }
    bool canReadKeyboardDevices() const override { return status_ && status_->admitted && status_->keyboards > 0; }
    void promptForPostingTrust() override {}
    void setChangeObserver(std::function<void()> onChange) override { accessObserver_ = std::move(onChange); }

    // Told when this app starts or stops controlling the service (a second observer, for the
    // hot-key binder that falls back to the display's while the service does not serve it).
    void setControlObserver(std::function<void(bool controls)> observer) { controlObserver_ = std::move(observer); }

private:
    class RemoteHotkeyClient;
    class RemoteFlagsTap;
    struct Binding {
        RemoteHotkeyClient* client;
        std::uint32_t id;
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::uint32_t wireId;
    };

    void attempt();
    void scheduleAttempt();
    void disconnect(const char* why);
    void onReadable();
    void handle(Message message);
    void send(const Message& message);
    void flush();
    void pushEverything();
    void sendHotkeys();
    void sendWatchFlags();
    void pollFrontmost();
    void setStatus(std::optional<StatusMessage> status);
    void nameController();

    platform::HotkeyStatus bind(RemoteHotkeyClient& client, std::uint32_t id, std::uint32_t keyCode,
                                std::uint32_t modifiers);
    platform::HotkeyStatus unbind(RemoteHotkeyClient& client, std::uint32_t id);
    void removeClient(RemoteHotkeyClient& client);
    void removeTap(RemoteFlagsTap& tap);

    platform::MainLoop& loop_;
    Connector connector_;
    const platform::Workspace& workspace_;
    platform::UnifiedLog& log_;
    std::function<void(std::string)> debugLine_;
    Options options_;

    int fd_ = -1;
    platform::MainLoop::Token watch_;
    platform::MainLoop::Token retry_;
    platform::MainLoop::Token flushToken_;
    platform::MainLoop::Token frontmostToken_;
    platform::Nanoseconds nextRetry_;
    FrameReader reader_;
    std::string backlog_;
    std::optional<StatusMessage> status_;
    // The service lets this user in: this app may ask for control.
    bool admitted_ = false;
    // This app controls the service: what the app sets is sent, not refused.
    bool controlling_ = false;
    // Control was asked for and no status has answered since.
    bool controlAsked_ = false;
    std::optional<std::string> controlledElsewhere_;
    // The other controller last named, by process id and start time.
    std::pair<std::uint32_t, std::uint64_t> controllerNamed_{0, 0};
    bool rightAltIsAlt_ = false;

    RemapEngineConfiguration configuration_ = RemapEngineConfiguration::initial();
    bool configured_ = false;
    std::uint64_t generation_ = 1;
    bool runWanted_ = false;
    std::optional<std::string> frontmostSent_;
    bool frontmostKnown_ = false;
    std::function<void(bool)> runningObserver_;
    std::function<void()> notRemappedObserver_;
    std::function<void()> accessObserver_;
    std::function<void(bool)> controlObserver_;
    std::function<void()> controlledElsewhereObserver_;
    std::function<void()> keyRecordingObserver_;

    std::vector<Binding> bindings_;
    std::uint32_t nextWireId_ = 1;
    std::vector<RemoteFlagsTap*> taps_;
    bool watchingFlags_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::inputservice
