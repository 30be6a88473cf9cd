#pragma once

// How the app reaches the input service: the system service's socket when it answers, else
// the same program started as the app's own child over a socket pair, where this user can open
// the devices themselves (a developer's machine with no install step).

#include "Platform/ProcessEnvironment.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::inputservice {

class ServiceConnector {
public:
    struct Options {
        std::string socketPath;
        // The program for child mode; nothing when there is none.
        std::optional<std::string> childProgram;
        // Arguments for the child after its connection's.
        std::vector<std::string> childArguments;
        // Whether this user can open the keyboards and the virtual keyboard, asked before each
        // start of a child.
        std::function<bool()> childMayRun;
    };

    explicit ServiceConnector(Options options);
    ~ServiceConnector();
    ServiceConnector(const ServiceConnector&) = delete;
    ServiceConnector& operator=(const ServiceConnector&) = delete;

    // A connected socket, or -1.
    int connect();
    bool runsChild() const { return child_ > 0; }
    pid_t childPid() const { return child_; }

    // Where the program for child mode is looked for, in order: $ORVANE_INPUT_PROGRAM, the
    // installed libexec beside the app, the build tree beside the app.
    static std::vector<std::string> childProgramCandidates(const platform::ProcessEnvironment& environment,
                                                           const std::string& executablePath);

private:
    Options options_;
    pid_t child_ = -1;
};

}  // namespace orvane::inputservice
