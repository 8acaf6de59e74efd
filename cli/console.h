#pragma once

// What corvane-scan needs of the console, in the form of each system.

#include <string>
#include <vector>

namespace corvane::cli {

// The program's arguments as byte strings: as given on Linux, as UTF-8 (WTF-8 where a name holds
// an unpaired surrogate) on Windows, whatever the console's code page. argv[0] is left out.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and error carry bytes exactly as written: no line-end translation.
void UseBinaryOutput();

// Calls `stop` on Ctrl+C, from wherever the system delivers it; it must only set flags.
void CallOnInterrupt(void (*stop)());

bool StandardInputIsTerminal();

// Writing to a pipe whose reader went away fails with EPIPE rather than ending the program.
void IgnoreBrokenPipe();

}  // namespace corvane::cli
