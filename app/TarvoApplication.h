#pragma once

#include "app/CommandLine.h"

// What "tarvo --help" shows.
CommandLine::Program tarvoProgram();

// Runs the program: the command line, the first start, the main window and the event loop.
int runTarvo(int argc, char** argv);
