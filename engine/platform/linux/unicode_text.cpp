/*
 * Folds the case of names and checks UTF-8 through ICU. FoldNameCase goes from UTF-8 to UTF-16,
 * folds, and goes back to UTF-8. It reuses two per-thread buffers, so a thread allocates again
 * only for a name longer than any it has folded before.
 */
#include "engine/platform/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace corvane::platform {

// Full Unicode case folding through UTF-16.
bool FoldNameCase(std::string_view name, std::string& out) {
  // ICU takes lengths as int32_t, and the +1 for the buffer below must fit as well, hence >= here.
  if (name.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  thread_local std::vector<UChar> utf16;
  thread_local std::vector<UChar> folded;
  const auto length = static_cast<int32_t>(name.size());
  // UTF-16 never needs more units than the UTF-8 has bytes. The extra unit leaves ICU room for its
  // terminator.
  utf16.resize(name.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  int32_t utf16Length = 0;
  u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16Length, name.data(), length,
                &status);
  if (U_FAILURE(status)) {
    return false;
  }
  // Full folding can turn one unit into several, as ß into ss. Three per unit is the room given.
  folded.resize(static_cast<std::size_t>(utf16Length) * 3 + 1);
  status = U_ZERO_ERROR;
  const int32_t foldedLength =
      u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), utf16.data(), utf16Length,
                    U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) {
    return false;
  }
  // One UTF-16 unit takes at most three UTF-8 bytes; a surrogate pair, two units, takes four.
  out.resize(static_cast<std::size_t>(foldedLength) * 3 + 1);
  status = U_ZERO_ERROR;
  int32_t utf8Length = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &utf8Length, folded.data(),
              foldedLength, &status);
  if (U_FAILURE(status)) {
    return false;
  }
  out.resize(static_cast<std::size_t>(utf8Length));
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  // Measuring the UTF-16 length checks every sequence without converting anything.
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                &status);
  // Only an invalid sequence counts. Measuring into no buffer reports U_BUFFER_OVERFLOW_ERROR for
  // valid, non-empty input, and that is accepted here.
  return status != U_INVALID_CHAR_FOUND;
}

}  // namespace corvane::platform
