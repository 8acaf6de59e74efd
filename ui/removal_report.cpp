#include "ui/removal_report.h"

#include <algorithm>

#include "ui/display_text.h"

namespace corvane {

QString NotDeletedText(const std::vector<CopyNotDeleted>& copies, int shown) {
  QString text = copies.size() == 1
                     ? QStringLiteral("This copy could not be deleted and stays in the list:\n")
                     : QStringLiteral("These copies could not be deleted and stay in the list:\n");
  const int listed = std::min(shown, static_cast<int>(copies.size()));
  for (int i = 0; i < listed; ++i) {
    const CopyNotDeleted& copy = copies[static_cast<std::size_t>(i)];
    text += QStringLiteral("\n%1: %2").arg(DisplayText(copy.path),
                                           QString::fromStdString(copy.reason));
  }
  if (const auto rest = static_cast<int>(copies.size()) - listed; rest > 0) {
    text += QStringLiteral("\n... and %1 more.").arg(rest);
  }
  return text;
}

}  // namespace corvane
