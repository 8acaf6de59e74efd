// Times sorting the group list by a click on a column header, each column both ways, and going
// back to the found order, over an index of many groups made in memory (random names, sizes and
// numbers of copies). Each step is the click, the model's new order and the painting of the
// list; last, the same with every row selected, the selection following its groups. Not a test.
//
//   list_sort_timing [GROUPS] [RUNS]        (100000 groups and 5 runs by default)

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/index/duplicate_index.h"
#include "ui/files/group_list_model.h"

namespace {

void MakeGroups(corvane::DuplicateIndex& groups, int count) {
  std::mt19937_64 pick(1);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<std::int64_t> size(0, std::int64_t{1} << 32);
  std::uniform_int_distribution<int> extraCopies(1, 4);
  const corvane::ArenaString folder = groups.AddFolder("/home/user/Pictures/2024");
  for (int i = 0; i < count; ++i) {
    std::string name;
    for (int length = 0; length < 12; ++length) name += static_cast<char>(letter(pick));
    if (i % 3 == 0) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    name += ".jpg";
    corvane::FileFacts facts;
    facts.identity = {1, static_cast<std::uint64_t>(i + 1), size(pick), {}, {}};
    groups.AddEntry(name, folder, facts);
  }
  // More copies than the first, straight into the groups: no files behind them to compare.
  for (std::size_t i = 0; i < groups.Count(); ++i) {
    const int copies = extraCopies(pick);
    for (int copy = 0; copy < copies; ++copy) {
      corvane::Location location;
      location.folder = folder;
      location.device = 2;
      location.inode = i * 8 + static_cast<std::uint64_t>(copy);
      groups[i].AddLocation(location);
    }
  }
}

double Milliseconds(const QElapsedTimer& clock) {
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void ClickHeader(QTableView& list, int column) {
  QHeaderView& header = *list.horizontalHeader();
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
}

void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-28s min %7.1f ms   median %7.1f ms\n", what, times.front(),
              times[times.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments().mid(1);
  const int count = arguments.size() > 0 ? arguments[0].toInt() : 100000;
  const int runs = arguments.size() > 1 ? arguments[1].toInt() : 5;
  if (count <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: list_sort_timing [GROUPS] [RUNS]\n");
    return 2;
  }

  corvane::DuplicateIndex groups;
  MakeGroups(groups, count);
  corvane::GroupListModel model;
  model.Fill(groups);
  QTableView list;
  list.setModel(&model);
  list.setSortingEnabled(true);
  list.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  list.resize(560, 400);
  list.show();
  list.viewport()->grab();
  std::printf("%d groups, %d runs\n", model.rowCount(), runs);

  struct Step {
    const char* what;
    int column;
  };
  const Step steps[] = {{"by size", corvane::GroupListModel::kSize},
                        {"by size, reversed", corvane::GroupListModel::kSize},
                        {"by name", corvane::GroupListModel::kFileName},
                        {"by name, reversed", corvane::GroupListModel::kFileName},
                        {"by count", corvane::GroupListModel::kCount},
                        {"by count, reversed", corvane::GroupListModel::kCount},
                        {"back to the found order", -1}};
  std::vector<std::vector<double>> times(std::size(steps));
  QElapsedTimer clock;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t step = 0; step < std::size(steps); ++step) {
      clock.start();
      if (steps[step].column < 0) {
        list.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
      } else {
        ClickHeader(list, steps[step].column);
      }
      list.viewport()->grab();
      times[step].push_back(Milliseconds(clock));
    }
  }
  for (std::size_t step = 0; step < std::size(steps); ++step) Report(steps[step].what, times[step]);

  // A selection follows its groups through a sort.
  std::vector<double> allSelected;
  for (int run = 0; run < runs; ++run) {
    list.selectAll();
    clock.start();
    ClickHeader(list, corvane::GroupListModel::kSize);
    list.viewport()->grab();
    allSelected.push_back(Milliseconds(clock));
  }
  Report("by size, every row selected", allSelected);
  return 0;
}
