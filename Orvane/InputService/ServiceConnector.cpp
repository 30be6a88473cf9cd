/*
 * Connects the app to the input service, first through the socket at the configured path and,
 * failing that, through a child program it starts with a connection of its own. At most one child
 * is tracked at a time: connect clears a child that reapChild reports done, and the destructor
 * passes it to reapChild as well.
 */
#include "Orvane/InputService/ServiceConnector.h"

#include "Platform/LocalService.h"

namespace orvane::inputservice {

ServiceConnector::ServiceConnector(Options options) : options_(std::move(options)) {}

ServiceConnector::~ServiceConnector() { platform::reapChild(child_); }

int ServiceConnector::connect() {
    // Clearing child_ here lets a later call start a new child once the old one has ended.
    if (child_ > 0 && platform::reapChild(child_)) child_ = -1;
    int fd = platform::connectLocalSocket(options_.socketPath);
    if (fd >= 0) return fd;
    // A child still running holds a connection of its own and ends with it.
    if (child_ > 0 || !options_.childProgram) return -1;
    if (options_.childMayRun && !options_.childMayRun()) return -1;
    // These arguments tell the child that its connection is descriptor 3, with the configured
    // childArguments following.
    std::vector<std::string> arguments{"--connection-fd", "3"};
    arguments.insert(arguments.end(), options_.childArguments.begin(), options_.childArguments.end());
    auto child = platform::spawnWithConnection(*options_.childProgram, arguments);
    if (!child) return -1;
    child_ = child->pid;
    return child->fd;
}

std::vector<std::string> ServiceConnector::childProgramCandidates(const platform::ProcessEnvironment& environment,
                                                                  const std::string& executablePath) {
    std::vector<std::string> candidates;
    if (auto program = environment.get("ORVANE_INPUT_PROGRAM"); program && !program->empty())
        candidates.push_back(*program);
    // When the path has no slash, $ORVANE_INPUT_PROGRAM is the only candidate, if it is set and
    // not empty.
    auto slash = executablePath.rfind('/');
    if (slash != std::string::npos) {
        auto directory = executablePath.substr(0, slash);
        candidates.push_back(directory + "/../libexec/orvane-input");
        candidates.push_back(directory + "/../InputService/orvane-input");
    }
    return candidates;
}

}  // namespace orvane::inputservice
