#pragma once

// The whole of the orvane-input program, callable from its main().

namespace orvane::inputservice {

inline constexpr const char* kSocketPath = "/run/orvane/input.sock";

int runServiceProgram(int argc, char** argv);

}  // namespace orvane::inputservice
