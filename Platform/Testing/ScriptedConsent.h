#pragma once

// The desktop's authority in tests: no to every question unless the test says otherwise, and
// every question kept for the test to read or to answer itself.

#include "Platform/KeyRecordingConsent.h"

#include <memory>
#include <optional>
#include <vector>

namespace testkit {

class ScriptedConsent final : public platform::KeyRecordingConsent {
public:
    explicit ScriptedConsent(platform::MainLoop& loop) : loop_(loop) {}

    // The answer every question gets on the next turn; nothing: questions wait for answer().
    std::optional<Answer> standing = Answer::refused;
    // Everyone asked about, in order, and the program each question named.
    std::vector<platform::ProcessIdentity> asked;
    std::vector<std::string> programs;

    std::unique_ptr<Request> ask(const platform::ProcessIdentity& who, const std::string& program,
                                 std::function<void(Answer)> reply) override {
        asked.push_back(who);
        programs.push_back(program);
        auto question = std::make_shared<Waiting>(Waiting{std::move(reply), true});
        waiting_.push_back(question);
        if (standing) {
            loop_.post([this, question, answer = *standing] { settle(*question, answer); });
        }
        return std::make_unique<Handle>(question);
    }
    // Answers every question still open (not withdrawn, not answered).
    void answer(Answer answer) {
        auto open = waiting_;
        for (auto& question : open) settle(*question, answer);
    }
    std::size_t open() const {
        std::size_t count = 0;
        for (const auto& question : waiting_) count += question->open ? 1 : 0;
        return count;
    }

private:
    struct Waiting {
        std::function<void(Answer)> reply;
        bool open;
    };
    class Handle final : public Request {
    public:
        explicit Handle(std::shared_ptr<Waiting> question) : question_(std::move(question)) {}
        ~Handle() override { question_->open = false; }

    private:
        std::shared_ptr<Waiting> question_;
    };
    void settle(Waiting& question, Answer answer) {
        if (!question.open) return;
        question.open = false;
        auto reply = std::move(question.reply);
        reply(answer);
    }

    platform::MainLoop& loop_;
    std::vector<std::shared_ptr<Waiting>> waiting_;
};

}  // namespace testkit
