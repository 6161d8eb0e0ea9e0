#pragma once

// Runs the program: the command line, the first start, the main window and the event loop.
int runTarvo(int argc, char** argv);
