/*
 * Builds the result views' table lists with one setup: whole-row extended selection, no editing,
 * fixed row height, left-aligned headers and sorting by a header click. It also reads back which
 * rows are selected. Callers give the model and the first columns' widths, and sorting is left to
 * the model's sort.
 */
#include "ui/widgets/report_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace corvane {

QFont ArialOfPixelSize(int pixels, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QTableView* MakeReportList(QAbstractItemModel* model, const std::vector<int>& columnWidths,
                           QWidget* parent) {
  auto* list = new QTableView(parent);
  list->setModel(model);
  list->setFont(ArialOfPixelSize(11));
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab goes on to the next control, as in a file manager; the arrows move between rows.
  list->setTabKeyNavigation(false);
  list->setShowGrid(true);
  list->setWordWrap(false);
  list->setCornerButtonEnabled(false);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The row height is the 11-pixel font's line height plus 4 pixels, and the fixed mode stops
  // users from dragging it.
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
  QHeaderView* header = list->horizontalHeader();
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Columns past the end of the width vector keep the header's default size.
  for (int column = 0; column < static_cast<int>(columnWidths.size()); ++column) {
    header->resizeSection(column, columnWidths[static_cast<std::size_t>(column)]);
  }
  // A click on a header sorts by its column, a second reverses; until then, the found order.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setSortIndicatorShown(true);
  // Enabling sorting asks the model to sort by the indicator's column, here -1, which a
  // SortableTableModel takes as the found order.
  list->setSortingEnabled(true);
  return list;
}

int SelectedRowCount(const QTableView& list) {
  // With whole-row selection, selectedRows() gives one index per selected row.
  return static_cast<int>(list.selectionModel()->selectedRows().size());
}

std::vector<int> SelectedRows(const QTableView& list) {
  std::vector<int> rows;
  for (const QModelIndex& row : list.selectionModel()->selectedRows()) rows.push_back(row.row());
  // The selection model does not keep row order, so the rows are sorted to run from the top down.
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace corvane
