// A check of the machine's polkit, not part of the service: asks polkit, as the service does,
// whether process PID may hear typed keys, naming PROGRAM in the question, and prints the
// answer ("granted" or "refused") with anything polkit said against the question.
// scripts/system-check.sh runs it as the service's user inside its container.
#include "Platform/KeyRecordingConsent.h"
#include "Platform/PollMainLoop.h"
#include "Platform/ProcessIdentity.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fputs("usage: orvane-consent-probe PID [START-TIME [PROGRAM]]\n", stderr);
        return 2;
    }
    pid_t pid = std::atoi(argv[1]);
    struct stat info{};
    if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) {
        std::fputs("orvane-consent-probe: no such process\n", stderr);
        return 2;
    }
    platform::ProcessIdentity who{pid, info.st_uid, platform::processStartTime(pid).value_or(0)};
    if (argc >= 3) who.startTime = std::strtoull(argv[2], nullptr, 10);
    const std::string program = argc == 4 ? argv[3] : "orvane-consent-probe";
    platform::PollMainLoop loop(platform::SystemClock::shared());
    platform::CapturingUnifiedLog log;
    platform::PolkitConsent consent(loop, log);
    std::optional<platform::KeyRecordingConsent::Answer> answer;
    auto question = consent.ask(who, program, [&](platform::KeyRecordingConsent::Answer a) { answer = a; });
    for (int turn = 0; turn < 600 && !answer; ++turn) loop.runOnce(std::chrono::milliseconds(50));
    if (!answer) {
        std::puts("no answer");
        return 1;
    }
    std::puts(*answer == platform::KeyRecordingConsent::Answer::granted ? "granted" : "refused");
    for (const auto& line : log.messages()) std::puts(line.c_str());
    return 0;
}
