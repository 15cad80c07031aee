#pragma once

#include "String/qvUtf8String.h"
#include "Utils/qvLogging.h"

class qvBRAW_Manager;

// The Blackmagic RAW manager of the running command: made by Desktop_Utils::initBM, deleted by
// Desktop_Utils::releaseBM; null otherwise.
extern qvBRAW_Manager* Global_Manager;

// Start-up helpers shared by the process entry and the dispatcher, and the start and release of the
// media SDKs around one command.
namespace Desktop_Utils {

// Fills g_config with this build's constants; the first thing main does.
long initGlobal();

// Moves file logging to fileName at the options' level, with the desktop host kind and this
// build's version; does nothing when the options turn logging off.
void activateDesktopFileLogging(const qvUtf8String& fileName);

// Makes Global_Manager (also when the start fails) and starts the Blackmagic RAW SDK on it: 0 ready,
// 1 failed. releaseBM follows in both cases.
int initBM();
// Waits for the manager's jobs and deletes it; harmless without a manager.
void releaseBM();
// Starts the R3D SDK from the panel's "ProcessUtils" folders, the bundle-identifier one first: 0 ready,
// else the status of the last attempt.
int initR3D();
// Harmless when the SDK is not started.
void releaseR3D();

} // namespace Desktop_Utils
