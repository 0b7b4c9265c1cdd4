// The program's start-up, shared by the window and the replay tool.
#pragma once

#include <string>

#include "app/StartupActions.h"
#include "toolkit/Forms.h"

// Draws and discards one value of the random source, creates the main window
// on `host`, does the start-up actions and runs its event loop. An error
// escaping start-up is shown with the exception report. Returns 0. Called
// once per process: the window lives until the process ends.
int RunVerdigris(THost& host, const std::string& programPath, const StartupActions& actions = {});
