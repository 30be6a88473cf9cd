// orvane-input: the input service program.
//   orvane-input                      system service: socket-activated, or binds the socket itself
//   orvane-input --connection-fd N    the app's child, speaking over the socket pair end N

#include "Orvane/InputService/InputService.h"
#include "Orvane/InputService/ServiceProgram.h"

int main(int argc, char** argv) { return orvane::inputservice::runServiceProgram(argc, argv); }
