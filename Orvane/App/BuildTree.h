#pragma once

#include <string>

namespace orvane {

// This very program when it runs from a build folder, which marks its copy with a file beside
// it; empty for an installed program.
std::string buildTreeProgram();

}  // namespace orvane
