#pragma once

#include "app/CommandLine.h"

// The command lines of the package's programs: each option, exit status, file and example once,
// for "--help" and for the manual pages alike. A new option is one more row here.
namespace ProgramTexts {

CommandLine::Program tarvo();
CommandLine::Program tarvoSetup();

} // namespace ProgramTexts
