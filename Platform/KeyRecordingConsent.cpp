#include "Platform/KeyRecordingConsent.h"

#include "Platform/DesktopBus.h"

#include <systemd/sd-bus.h>

namespace platform {

namespace {

class Posted final : public KeyRecordingConsent::Request {
public:
    explicit Posted(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    ~Posted() override { *live_ = false; }

private:
    std::shared_ptr<bool> live_;
};

// `answer`, said on a later turn as an asked authority would say it.
std::unique_ptr<KeyRecordingConsent::Request> postAnswer(MainLoop& loop, KeyRecordingConsent::Answer answer,
                                                         std::function<void(KeyRecordingConsent::Answer)> reply) {
    auto live = std::make_shared<bool>(true);
    loop.post([live, answer, reply = std::move(reply)] {
        if (*live) reply(answer);
    });
    return std::make_unique<Posted>(live);
}

constexpr const char* kPolkitName = "org.freedesktop.PolicyKit1";
constexpr const char* kPolkitPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* kPolkitInterface = "org.freedesktop.PolicyKit1.Authority";
// CheckAuthorization's flag that lets polkit ask the user through their session's agent.
constexpr std::uint32_t kAllowUserInteraction = 1;

}  // namespace

std::unique_ptr<KeyRecordingConsent::Request> OwnProcessConsent::ask(const ProcessIdentity&, const std::string&,
                                                                     std::function<void(Answer)> reply) {
    return postAnswer(loop_, Answer::granted, std::move(reply));
}

// One CheckAuthorization call; withdrawn (and the agent's dialog taken down) when dropped first.
class PolkitConsent::Question final : public KeyRecordingConsent::Request {
public:
    Question(DesktopBus& bus, UnifiedLog& log, std::string cancellationId, std::function<void(Answer)> reply)
        : bus_(bus), log_(log), cancellationId_(std::move(cancellationId)), reply_(std::move(reply)) {}
    ~Question() override {
        if (!slot_) return;
        sd_bus_slot_unref(slot_);
        sd_bus_call_method_async(bus_.handle(), nullptr, kPolkitName, kPolkitPath, kPolkitInterface,
                                 "CancelCheckAuthorization", nullptr, nullptr, "s", cancellationId_.c_str());
        bus_.serve();
    }

    bool send(const ProcessIdentity& who, const std::string& program) {
        sd_bus_message* call = nullptr;
        int r = sd_bus_message_new_method_call(bus_.handle(), &call, kPolkitName, kPolkitPath, kPolkitInterface,
                                               "CheckAuthorization");
        // The subject: a unix process by id, start time and user, so that a process that took
        // over the id is not the one asked about.
        if (r >= 0) r = sd_bus_message_open_container(call, 'r', "sa{sv}");
        if (r >= 0) r = sd_bus_message_append(call, "s", "unix-process");
        if (r >= 0)
            r = sd_bus_message_append(call, "a{sv}", 3, "pid", "u", std::uint32_t(who.pid), "start-time", "t",
                                      who.startTime, "uid", "i", std::int32_t(who.uid));
        if (r >= 0) r = sd_bus_message_close_container(call);
        if (r >= 0) r = sd_bus_message_append(call, "s", kAction);
        if (r >= 0) r = sd_bus_message_append(call, "a{ss}", 1, kProgramDetail, program.c_str());
        if (r >= 0) r = sd_bus_message_append(call, "us", kAllowUserInteraction, cancellationId_.c_str());
        auto timeout = std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(kAnswerTimeout).count());
        if (r >= 0) r = sd_bus_call_async(bus_.handle(), &slot_, call, &Question::answered, this, timeout);
        sd_bus_message_unref(call);
        if (r < 0) return false;
        bus_.serve();
        return true;
    }

private:
    static int answered(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<Question*>(data);
        sd_bus_slot_unref(self->slot_);
        self->slot_ = nullptr;
        int authorized = 0, challenge = 0;
        if (sd_bus_message_is_method_error(message, nullptr)) {
            const sd_bus_error* error = sd_bus_message_get_error(message);
            self->log_.write("com.plexwyn.Orvane", "InputService", LogLevel::error,
                             std::string("polkit did not answer whether typed keys may be recorded: ") +
                                 (error && error->message ? error->message : "unknown error"));
        } else if (sd_bus_message_enter_container(message, 'r', "bba{ss}") < 0 ||
                   sd_bus_message_read(message, "bb", &authorized, &challenge) < 0) {
            authorized = 0;
        }
        // The reply may drop this question: nothing of it is touched after.
        auto reply = std::move(self->reply_);
        reply(authorized ? Answer::granted : Answer::refused);
        return 0;
    }

    DesktopBus& bus_;
    UnifiedLog& log_;
    std::string cancellationId_;
    std::function<void(Answer)> reply_;
    sd_bus_slot* slot_ = nullptr;
};

PolkitConsent::PolkitConsent(MainLoop& loop, UnifiedLog& log, std::string address)
    : loop_(loop), log_(log), address_(std::move(address)) {}

PolkitConsent::~PolkitConsent() = default;

std::unique_ptr<KeyRecordingConsent::Request> PolkitConsent::ask(const ProcessIdentity& who, const std::string& program,
                                                                  std::function<void(Answer)> reply) {
    if (!bus_) bus_ = address_.empty() ? DesktopBus::openSystem(loop_) : DesktopBus::open(loop_, address_);
    auto question = bus_ ? std::make_unique<Question>(*bus_, log_, "orvane-" + std::to_string(++asked_), reply) : nullptr;
    if (question && question->send(who, program)) return question;
    question.reset();
    log_.write("com.plexwyn.Orvane", "InputService", LogLevel::error,
               "polkit cannot be asked whether typed keys may be recorded: the system bus is not reachable");
    bus_.reset();
    // No is said on a later turn, as an answer would be.
    return postAnswer(loop_, Answer::refused, std::move(reply));
}

}  // namespace platform
