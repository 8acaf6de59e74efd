#pragma once

class QWidget;

namespace corvane {

// Asks whether to forget the prints remembered from earlier scans, then empties the print store;
// the user is warned when it could not be emptied.
void AskToForgetPrints(QWidget* parent);

}  // namespace corvane
