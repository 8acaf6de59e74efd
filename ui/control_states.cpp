/*
 * While a scan runs only Stop is enabled. When idle the rest are enabled, with Start needing a
 * selected drive, Delete a selected location and Show Content a selected group.
 */
#include "ui/control_states.h"

namespace corvane {

ControlStates DecideControlStates(const ControlInputs& inputs) {
  const bool idle = !inputs.scanning;
  return {
      .selectAllDrives = idle,
      .startScanning = idle && inputs.selectedDrives > 0,
      .stopScanning = inputs.scanning,
      .exit = idle,
      .driveList = idle,
      .deleteSelected = idle && inputs.selectedLocations > 0,
      .showContent = idle && inputs.groupSelected,
      .optionBoxes = idle,
  };
}

}  // namespace corvane
