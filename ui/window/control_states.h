#pragma once

namespace corvane {

// What the control-state rule reads, at the moment it runs.
struct ControlInputs {
  bool scanning = false;
  int selectedDrives = 0;
  int selectedLocations = 0;
  bool groupSelected = false;
  int groups = 0;           // rows in the group list
  bool cleaningUp = false;  // a clean-up works on the index
};

// Which controls are enabled, in the order they are set.
struct ControlStates {
  bool selectAllDrives = false;
  bool startScanning = false;
  bool stopScanning = false;
  bool exit = false;
  bool driveList = false;
  bool deleteSelected = false;
  bool showContent = false;
  bool cleanUp = false;
  bool saveList = false;     // the command bar's item and the group list's menu entry
  bool optionBoxes = false;  // all five

  friend bool operator==(const ControlStates&, const ControlStates&) = default;
};

ControlStates DecideControlStates(const ControlInputs& inputs);

}  // namespace corvane
