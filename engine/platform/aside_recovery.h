#pragma once

// Putting back what a clean-up that stopped part way (a crash, a kill) left under names not its
// own, from the journals of processes that have ended. The window and corvane-scan call it as they
// start, whatever they go on to do.

#include <cstddef>
#include <string>

namespace corvane::platform {

struct AsideRecovery {
  std::size_t putBack = 0;  // files given their own names back
  // Files whose own names were taken meanwhile, now under a visible name beside them.
  std::size_t renamed = 0;
  std::string renamedPath;  // the last of those, by its full path
  // Hard links finished: the copy's name held the kept content, and the old copy was checked.
  std::size_t finished = 0;
  std::size_t notesRemoved = 0;  // trash notes whose file never reached the trash
  // Files the system would not let it reach now; tried again at the next start.
  std::size_t notReached = 0;

  // Journals, or the folder that holds them, left as they were and not obeyed: not the user's
  // own, writable by others, or reached through a link at their own name.
  std::size_t leftAlone = 0;
  std::string leftAlonePath{};  // the first of those, by its full path

  // Whether anything was put back, finished or removed, or found out of reach.
  bool NothingDone() const {
    return putBack == 0 && renamed == 0 && finished == 0 && notesRemoved == 0 && notReached == 0;
  }
};

// The mark a file gets in its name when its own name was taken: "photo (recovered by
// Corvane).jpg", then "photo (recovered by Corvane 2).jpg", ... Shortened to fit a name's limit
// of `longest` bytes, keeping the extension and whole UTF-8 characters.
std::string RecoveredName(const std::string& name, int number, std::size_t longest = 255);

// Goes through the journals of processes that have ended (never those of a running one): a file
// still under a private name goes back under its own name, or under RecoveredName beside it when
// its own is taken; a hard link whose exchange happened is finished when the copy's name holds the
// kept content and the private name the checked old copy; a trash note whose file never reached
// the trash is removed. A journal is removed once all it holds is settled.
AsideRecovery RecoverLeftAside();

// What RecoverLeftAside did, in one line for the user; empty when it did nothing.
std::string RecoveryLine(const AsideRecovery& recovery);

// The journals RecoverLeftAside left alone, in one line for the user; empty when there were none.
std::string LeftAloneLine(const AsideRecovery& recovery);

}  // namespace corvane::platform
