#include "ui/window/control_states.h"

namespace corvane {

ControlStates DecideControlStates(const ControlInputs& inputs) {
  // A clean-up holds the index as a scan does; it is stopped from its own progress window.
  const bool idle = !inputs.scanning && !inputs.cleaningUp;
  return {
      .selectAllDrives = idle,
      .startScanning = idle && inputs.selectedDrives > 0,
      .stopScanning = inputs.scanning,
      .exit = idle,
      .driveList = idle,
      .deleteSelected = idle && inputs.selectedLocations > 0,
      .showContent = idle && inputs.groupSelected,
      .cleanUp = idle && inputs.groups > 0,
      .saveList = idle && inputs.groups > 0,
      .optionBoxes = idle,
  };
}

}  // namespace corvane
