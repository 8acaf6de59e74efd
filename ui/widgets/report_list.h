#pragma once

#include <QFont>
#include <vector>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace corvane {

// The lower list's height, the same in every result view.
inline constexpr int kLowerListHeight = 160;

QFont ArialOfPixelSize(int pixels, bool bold = false);

// A list of the result views: rows selected whole, several at a time, sorted by a click on a
// column's header; `columnWidths` from the first column on.
QTableView* MakeReportList(QAbstractItemModel* model, const std::vector<int>& columnWidths,
                           QWidget* parent);

int SelectedRowCount(const QTableView& list);
// The selected rows of a list, from the top down.
std::vector<int> SelectedRows(const QTableView& list);

}  // namespace corvane
