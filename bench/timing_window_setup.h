#pragma once

// The main window of a timing tool: only the folders asked for, as volume lines; no folder lines,
// and the user's settings left alone.

#include <string>
#include <vector>

#include "ui/window/main_window.h"

inline corvane::MainWindowSetup TimingWindowSetup(std::vector<corvane::Volume> volumes) {
  corvane::MainWindowSetup setup;
  setup.drives = [volumes] { return volumes; };
  setup.recallFolders = [] { return std::vector<std::string>{}; };
  setup.keepFolders = [](const std::vector<std::string>&) {};
  setup.recallProtectedFolders = [] { return std::vector<std::string>{}; };
  setup.keepProtectedFolders = [](const std::vector<std::string>&) {};
  return setup;
}
