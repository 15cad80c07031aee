#pragma once

// The settings window and the snapshot comparison need wxWidgets core, GTK and WebKit, whose loading
// takes about a quarter of a second at every start. They run in a second program built from the same
// sources and installed beside this one; the command-line program hands such runs over to it before
// its own start-up, so that every log and output is the windowing program's alone.
namespace dmWindowingProgram {

// The windowing program's file name, in the folder of the command-line program.
extern const char kFileName[];
extern const char kSnapshotsComparison[];
extern const char kUiFromPProPanel[];

// True without arguments, for the two windowing commands, and for "-readCmdFile" when the command file
// names one of them (the file stays for the windowing program to read). Needs g_config filled.
bool isWindowingRun(int argc, char** argv);

// Replaces this process by the windowing program with the same arguments, so the caller sees the same
// process, outputs and exit status. Returns only when that program cannot be started: the message is
// then on standard error and the result is -1, as for a command that cannot be run.
int handOver(char** argv);

} // namespace dmWindowingProgram
