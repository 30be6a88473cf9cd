#pragma once

// Whether the user lets a process hear the names of the keys they type (the input service's
// debug lines). The user gives it where no program of theirs can give it for them: to the
// desktop's authority, which asks them.

#include "Platform/MainLoop.h"
#include "Platform/ProcessIdentity.h"
#include "Platform/UnifiedLog.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class DesktopBus;

class KeyRecordingConsent {
public:
    enum class Answer { granted, refused };
    // A question under way. Dropping it withdraws the question: its reply never runs.
    class Request {
    public:
        virtual ~Request() = default;
    };

    virtual ~KeyRecordingConsent() = default;
    // Asks whether `who`, the program `program` (its executable, or failing that the name it
    // gives itself), may hear typed keys; `reply` runs once, on the loop, never inside this call.
    virtual std::unique_ptr<Request> ask(const ProcessIdentity& who, const std::string& program,
                                         std::function<void(Answer)> reply) = 0;
    // True where the answer is yes without asking: the user's own app started this service.
    virtual bool grantsWithoutAsking() const { return false; }
};

// The service is the app's own process (the user started it to hear their keys): yes at once.
class OwnProcessConsent final : public KeyRecordingConsent {
public:
    explicit OwnProcessConsent(MainLoop& loop) : loop_(loop) {}
    std::unique_ptr<Request> ask(const ProcessIdentity& who, const std::string& program,
                                 std::function<void(Answer)> reply) override;
    bool grantsWithoutAsking() const override { return true; }

private:
    MainLoop& loop_;
};

// polkit on the system bus, for the action below: the desktop's polkit agent asks the user,
// who answers with their own password (kept a short while). The bus is opened at the first
// question; without it, or without an answer, the answer is no.
class PolkitConsent final : public KeyRecordingConsent {
public:
    static constexpr const char* kAction = "com.plexwyn.Orvane.record-keys";
    // The detail the action's message names the asking program by; polkit takes details only
    // from the action's owner, the service's user.
    static constexpr const char* kProgramDetail = "program";
    // The longest a question may wait for the user.
    static constexpr Nanoseconds kAnswerTimeout = std::chrono::minutes(5);

    // `address` empty: the system bus.
    PolkitConsent(MainLoop& loop, UnifiedLog& log, std::string address = {});
    ~PolkitConsent() override;
    std::unique_ptr<Request> ask(const ProcessIdentity& who, const std::string& program,
                                 std::function<void(Answer)> reply) override;

private:
    class Question;

    MainLoop& loop_;
    UnifiedLog& log_;
    std::string address_;
    std::unique_ptr<DesktopBus> bus_;
    std::uint64_t asked_ = 0;
};

}  // namespace platform
