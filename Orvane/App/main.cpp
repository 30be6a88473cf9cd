/*
 * Entry point; hands the arguments to runOrvaneApp and returns its result.
 */
#include "Orvane/App/OrvaneApp.h"

int main(int argc, char** argv) { return orvane::runOrvaneApp(argc, argv); }
