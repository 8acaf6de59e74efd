#pragma once

#include <QString>
#include <string_view>

namespace corvane {

// Names and paths stay byte strings in the index; this decodes them for showing only.
inline QString DisplayText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace corvane
