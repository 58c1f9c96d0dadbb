// What a program of the emulator takes from the system as it starts.
#pragma once

#include <string>
#include <vector>

namespace flzcli {

// The arguments after the program's own name, in UTF-8, split from the wide
// command line by the system's own rules (CommandLineToArgvW): every name
// reaches the program as it was typed, nothing expanded as a wildcard and no
// code page in between, however the C runtime that parses argv was linked.
std::vector<std::string> commandLineArguments();

// The name the program's messages start with, as the user ran it: FLZ_COMMAND
// when it is set (./run sets "./run list"), else the program's file name
// without ".exe".
std::string commandNameOfProcess();

// The path of a file beside the program: the program's folder, a backslash
// and the name.
std::wstring besideProgram(const std::wstring& name);

}  // namespace flzcli
