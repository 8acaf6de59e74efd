/*
 * Holds the two fixed sets of texts for the Clean Up dialog, one for files and one for folders,
 * each built once as a constant and returned by reference. Every text except one is wrapped in
 * QT_TRANSLATE_NOOP under the dialog's translation context, so the translation tools collect it
 * while the struct stores only the plain source string; the dialog translates each text when it
 * shows it. The initializers fill CleanupDialogWording by position, so the order of entries in
 * each list must match the order of the struct's fields, or a text lands in the wrong box.
 */
#include "ui/cleanup/cleanup_dialog_wording.h"

#include <QtGlobal>

namespace corvane {

// Hands out the file wording; a caller may keep the reference, since it names a static that lives
// as long as the program.
const CleanupDialogWording& FileCleanupWording() {
  // Being static constexpr, the struct is filled at compile time: no text is built per call, and
  // no order of initialization between files matters. Entries run title, rule box, the rule names
  // with the oldest rule's hint, the four tie tips (oldest, newest, shortest, below), the
  // remaining rule names, the below note, then the action box, its two action names, the action
  // note, and the preview and keep-button texts.
  static constexpr CleanupDialogWording kWords{
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "Clean Up"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "In each group, keep"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the copy found first"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the oldest copy"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of copies modified at the same time: the one without a copy mark in its name, "
          "then the one outside backup folders, then the shortest path, then the one "
          "found first."),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of copies modified at the same time, the one without a copy mark in its name "
          "(such as \" (1)\", \" - Copy\" or \"Copy of \") stays, then the one outside "
          "folders such as Backup, Old, Trash or Downloads, then the one with the "
          "shortest path, then the one found first"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of copies modified at the same time, the one without a copy mark in its name "
          "(such as \" (1)\", \" - Copy\" or \"Copy of \") stays, then the one outside "
          "folders such as Backup, Old, Trash or Downloads, then the one found first"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of paths as long, the one without a copy mark in its name (such as \" (1)\", "
          "\" - Copy\" or \"Copy of \") stays, then the one outside folders such as "
          "Backup, Old, Trash or Downloads, then the one found first"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of several copies below the folder, the one without a copy mark in its name "
          "(such as \" (1)\", \" - Copy\" or \"Copy of \") stays, then the one outside "
          "folders such as Backup, Old, Trash or Downloads, then the one found first"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the newest copy"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the copy with the shortest path"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the first copy below the folder"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "Groups with no copy below the folder are left alone."),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "and with the other copies"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "replace them by hard links to the copy kept"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "keep them, sharing their blocks with the copy kept"),
      "",
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "What will be done (untick a copy or a group to leave it alone):"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "Keep This Copy"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "Keeps the selected copy in place of the one that stays now"),
  };
  // A reference to the same object comes back on every call, so two callers comparing addresses
  // see one wording.
  return kWords;
}

// Same shape as the file wording, with each text about folders and sets of folders in place of
// copies and groups.
const CleanupDialogWording& FolderCleanupWording() {
  // Unlike the file list, the tie tips give folder-style copy marks and also count a folder that
  // is itself named like a backup folder. The action note is filled here, because only a folder
  // clean-up removes the folders a trash or a deletion leaves empty. For files that slot holds a
  // bare empty string, not wrapped for translation, so no empty entry reaches translators.
  static constexpr CleanupDialogWording kWords{
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "Clean Up Folders"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "In each set of folders, keep"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the folder found first"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the oldest folder"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of folders modified at the same time: the one without a copy mark in its name, "
          "then the one outside backup folders, then the shortest path, then the one "
          "found first."),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of folders modified at the same time, the one without a copy mark in its name "
          "(such as \" (copy)\" or \" - Copy\") stays, then the one not in or named as "
          "a folder such as Backup, Old, Trash or Downloads, then the one with the "
          "shortest path, then the one found first"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of folders modified at the same time, the one without a copy mark in its name "
          "(such as \" (copy)\" or \" - Copy\") stays, then the one not in or named as "
          "a folder such as Backup, Old, Trash or Downloads, then the one found first"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of paths as long, the folder without a copy mark in its name (such as "
          "\" (copy)\" or \" - Copy\") stays, then the one not in or named as a folder "
          "such as Backup, Old, Trash or Downloads, then the one found first"),
      QT_TRANSLATE_NOOP(
          "corvane::CleanupDialog",
          "Of several folders below the folder, the one without a copy mark in its name "
          "(such as \" (copy)\" or \" - Copy\") stays, then the one not in or named as "
          "a folder such as Backup, Old, Trash or Downloads, then the one found first"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the newest folder"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the folder with the shortest path"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "the first folder below the folder"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "Sets with no folder below the folder are left alone."),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "and with the copies in the other folders"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "replace them by hard links to the copies kept"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "keep them, sharing their blocks with the copies kept"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "After a trash or a deletion the folders left empty are removed; files the "
                        "scan left out stay, and their folders with them."),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "What will be done (untick a folder or a set to leave it alone):"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog", "Keep This Folder"),
      QT_TRANSLATE_NOOP("corvane::CleanupDialog",
                        "Keeps the selected folder in place of the one that stays now"),
  };
  // Returns the static folder wording, kept for the program's life like the file one.
  return kWords;
}

}  // namespace corvane
