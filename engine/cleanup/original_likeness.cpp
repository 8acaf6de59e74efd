#include "engine/cleanup/original_likeness.h"

#include <algorithm>
#include <array>

#include "engine/platform/path.h"

namespace corvane {
namespace {

// The marks, lower case. '#' stands for a number of one to three digits: "(2019)" is a year.
// At the end of a name, before any extension ("IMG_0375 (1).jpg", "archive (1).tar.gz"):
constexpr std::array<std::string_view, 13> kStemMarks = {
    "(#)",              // KDE and browsers: " (1)"; Firefox: "(1)"
    " - copy",          // Windows Explorer
    " - copy (#)",      //
    " (copy)",          // GNOME Files
    " (another copy)",  //
    " (#st copy)",      //
    " (#nd copy)",      //
    " (#rd copy)",      //
    " (#th copy)",      //
    " (copy #)",        //
    " copy",            // macOS Finder
    " copy #",          //
    "_copy",            // scripts and tools
};
// At the very end of a name: editors' and tools' backups.
constexpr std::array<std::string_view, 3> kNameEndMarks = {"~", ".bak", ".orig"};
// At the start of a name: older Windows.
constexpr std::array<std::string_view, 2> kNameStartMarks = {"copy of ", "copy (#) of "};

// Folders copies pile up in, lower case.
constexpr std::array<std::string_view, 8> kBackupFolders = {
    "backup", "backups", "old", "copy", "archive", "trash", "tmp", "downloads"};

constexpr std::size_t kMostDigits = 3;

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` ends with `mark` and has something before it: a name that is all mark, such
// as "(1)", is a name of its own.
bool EndsWithMark(std::string_view text, std::string_view mark) {
  std::size_t t = text.size();
  for (std::size_t m = mark.size(); m-- > 0;) {
    if (mark[m] == '#') {
      std::size_t digits = 0;
      while (t > 0 && digits < kMostDigits && IsDecimalDigit(text[t - 1])) {
        --t;
        ++digits;
      }
      if (digits == 0 || (t > 0 && IsDecimalDigit(text[t - 1]))) return false;
    } else {
      if (t == 0 || LowerLetter(text[t - 1]) != mark[m]) return false;
      --t;
    }
  }
  return t > 0;
}

// The same at the start of `text`.
bool StartsWithMark(std::string_view text, std::string_view mark) {
  std::size_t t = 0;
  for (const char want : mark) {
    if (want == '#') {
      std::size_t digits = 0;
      while (t < text.size() && digits < kMostDigits && IsDecimalDigit(text[t])) {
        ++t;
        ++digits;
      }
      if (digits == 0 || (t < text.size() && IsDecimalDigit(text[t]))) return false;
    } else {
      if (t == text.size() || LowerLetter(text[t]) != want) return false;
      ++t;
    }
  }
  return t < text.size();
}

bool EqualLetterCaseAside(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char a, char b) { return LowerLetter(a) == b; });
}

bool IsBackupFolder(std::string_view name) {
  return std::any_of(kBackupFolders.begin(), kBackupFolders.end(), [name](std::string_view folder) {
    return EqualLetterCaseAside(name, folder);
  });
}

}  // namespace

bool HasCopyMark(std::string_view name) {
  const auto ends = [](std::string_view text, const auto& marks) {
    return std::any_of(marks.begin(), marks.end(),
                       [text](std::string_view mark) { return EndsWithMark(text, mark); });
  };
  if (ends(name, kNameEndMarks)) return true;
  if (std::any_of(kNameStartMarks.begin(), kNameStartMarks.end(),
                  [name](std::string_view mark) { return StartsWithMark(name, mark); })) {
    return true;
  }
  // The stem before each extension, the whole name last: a leading dot starts no extension.
  for (std::size_t end = 1; end <= name.size(); ++end) {
    if ((end == name.size() || name[end] == '.') && ends(name.substr(0, end), kStemMarks)) {
      return true;
    }
  }
  return false;
}

std::size_t BackupFolderCount(std::string_view path) {
  std::size_t count = 0;
  for (std::string_view part : PathParts(path)) {
    if (IsBackupFolder(part)) ++count;
  }
  return count;
}

OriginalLikeness LikenessOf(std::string_view name, std::string_view path) {
  return {HasCopyMark(name), BackupFolderCount(path)};
}

}  // namespace corvane
