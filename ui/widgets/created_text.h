#pragma once

#include <QLocale>
#include <QString>

#include "engine/index/datetime.h"

namespace corvane {

// A creation time as the user's locale writes it: the short date, then the long time without a
// zone name, the time left out at exactly midnight.
QString CreatedText(TDateTime value, const QLocale& locale = QLocale::system());

}  // namespace corvane
