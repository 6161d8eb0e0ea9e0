#pragma once

// Runs the program: the command line, the main window and the event loop.
int runTarvo(int argc, char** argv);
