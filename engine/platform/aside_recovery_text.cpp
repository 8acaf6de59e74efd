// The texts of a recovery: the name a file gets when its own is taken, and the line that says
// what was done.

#include <string_view>
#include <vector>

#include "engine/platform/aside_recovery.h"

namespace corvane::platform {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: the top two bits masked out must equal 0x80.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `length` bytes of `text` or fewer, never cutting a UTF-8 character in two.
std::string_view WholeCharacters(std::string_view text, std::size_t length) {
  // When the cut falls inside a character it steps back to that character's first byte, so a
  // two-byte "é" cut at 1 gives an empty view.
  if (length >= text.size()) return text;
  while (length > 0 && IsContinuationByte(text[length])) --length;
  return text.substr(0, length);
}

// Only exactly one takes the singular: 0 gives "0 files".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The separator goes only between parts, never before the first.
std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += between;
    joined += part;
  }
  return joined;
}

}  // namespace

std::string RecoveredName(const std::string& name, int number, std::size_t longest) {
  // A number below 2 gives the unnumbered mark.
  const std::string mark = number < 2 ? " (recovered by Corvane)"
                                      : " (recovered by Corvane " + std::to_string(number) + ")";
  const std::size_t dot = name.find_last_of('.');
  std::string_view stem = name;
  std::string_view extension;
  // The extension is kept apart only when its dot is not the first byte (".bashrc" stays all stem)
  // and the extension plus the mark still fit under `longest`; otherwise the whole name is the
  // stem that gets shortened.
  if (dot != std::string::npos && dot != 0 && name.size() - dot + mark.size() < longest) {
    stem = std::string_view(name).substr(0, dot);
    extension = std::string_view(name).substr(dot);
  }
  // The bytes left for the stem: with longest 255, the 23-byte mark and ".jpg", 228; zero when
  // mark and extension fill it all.
  const std::size_t room =
      longest > mark.size() + extension.size() ? longest - mark.size() - extension.size() : 0;
  std::string recovered(WholeCharacters(stem, room));
  recovered += mark;
  recovered += extension;
  return recovered;
}

std::string RecoveryLine(const AsideRecovery& recovery) {
  if (recovery.NothingDone()) return {};
  const bool onlyPutBack = recovery.renamed == 0 && recovery.finished == 0 &&
                           recovery.notesRemoved == 0 && recovery.notReached == 0;
  // When put-back files are all there is, one short sentence says so.
  if (onlyPutBack) {
    return "Put back " + Count(recovery.putBack, "file", "files") +
           " left aside by a clean-up that stopped.";
  }
  std::vector<std::string> parts;
  if (recovery.putBack != 0) {
    parts.push_back("put back " + Count(recovery.putBack, "file", "files"));
  }
  // Only one renamed file is named by its path, since renamedPath keeps just the last; more give a
  // count.
  if (recovery.renamed == 1) {
    parts.push_back("gave 1 file the name \"" + recovery.renamedPath + "\" as its own was taken");
  } else if (recovery.renamed > 1) {
    parts.push_back("gave " + Count(recovery.renamed, "file", "files") +
                    " a name marked \"(recovered by Corvane)\" as their own were taken");
  }
  if (recovery.finished != 0) {
    parts.push_back("finished " + Count(recovery.finished, "hard link", "hard links"));
  }
  if (recovery.notesRemoved != 0) {
    parts.push_back("removed " + Count(recovery.notesRemoved, "trash note", "trash notes") +
                    " whose file never reached the trash");
  }
  if (recovery.notReached != 0) {
    parts.push_back(Count(recovery.notReached, "file", "files") +
                    " could not be reached and will be tried again at the next start");
  }
  return "A clean-up that stopped left work undone: " + Joined(parts, "; ") + ".";
}

std::string LeftAloneLine(const AsideRecovery& recovery) {
  if (recovery.leftAlone == 0) return {};
  // One journal is quoted by its path; several give their count with the first as an example.
  const std::string what = "\"" + recovery.leftAlonePath + "\"";
  return "Left alone " +
         (recovery.leftAlone == 1
              ? what
              : Count(recovery.leftAlone, "journal", "journals") + ", such as " + what) +
         ": the journals of a clean-up are obeyed only when they are yours alone.";
}

}  // namespace corvane::platform
