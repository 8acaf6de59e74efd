#pragma once

// What the Clean Up dialog's boxes say, of files or of folders; the dialog translates each text.

namespace corvane {

struct CleanupDialogWording {
  const char* title;
  const char* ruleBox;
  const char* firstFound;
  const char* oldest;
  const char* oldestHint;
  // How each rule settles a tie of its own measure, in its hint.
  const char* oldestTip;
  const char* newestTip;
  const char* shortestTip;
  const char* belowTip;
  const char* newest;
  const char* shortest;
  const char* below;
  const char* belowNote;
  const char* actionBox;
  const char* hardLink;
  const char* shareSpace;
  const char* actionNote;  // none when empty
  const char* previewLabel;
  const char* keepButton;
  const char* keepHint;
};

const CleanupDialogWording& FileCleanupWording();
const CleanupDialogWording& FolderCleanupWording();

}  // namespace corvane
