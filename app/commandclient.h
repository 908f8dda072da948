// The program started with a command: it finds the running copy and hands the command over, or,
// when none runs, runs it on the database itself; then it prints the outcome and ends.
#pragma once

// The name of the single-instance guard, shared by every start of the program.
inline constexpr char kInstanceKey[] = "eq_run_protect2";

// Whether the program's arguments ask for a command (see commandline::isCommand).
bool isCommandLine(int argc, char* argv[]);

// Runs the command and returns the exit code: 0 done, 1 refused, 2 usage error.
int runCommandLine(int argc, char* argv[]);
