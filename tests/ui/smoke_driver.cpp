// The program as it starts, but over a volume table of one given folder, driven as a user would
// drive it in a real X server: select the volume, start a scan, select the first group. It
// prints what the lists show and then waits, like the program, to be closed.
//
//   smoke_driver FOLDER

#include <QApplication>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "ui/files/files_view.h"
#include "ui/widgets/group_bar.h"
#include "ui/window/main_window.h"
#include "ui/window/program.h"

namespace {

QString RowText(const QTableView& list, int row) {
  QStringList cells;
  for (int column = 0; column < list.model()->columnCount(); ++column) {
    cells << list.model()->index(row, column).data().toString();
  }
  return cells.join(" | ");
}

void ClickFirstRow(QTableView& list) {
  const QRect cell = list.visualRect(list.model()->index(0, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  corvane::PrepareApplication(application);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: smoke_driver FOLDER\n");
    return 2;
  }

  corvane::MainWindowSetup setup;
  setup.drives = [folder = arguments[1].toStdString()] {
    return std::vector<corvane::Volume>{{folder, "Test", "ext4"}};
  };
  corvane::MainWindow window(std::move(setup));

  QObject::connect(&window, &corvane::MainWindow::RunEnded, &window, [&window] {
    const corvane::MainWindow::Parts& ui = window.parts();
    const corvane::FilesView::Parts& files = window.Files().parts();
    std::printf("%s\n", qPrintable(ui.filesFoundItem->Caption()));
    if (files.groupList->model()->rowCount() > 0) {
      ClickFirstRow(*files.groupList);
      std::printf("group: %s\n", qPrintable(RowText(*files.groupList, 0)));
      for (int row = 0; row < files.locationList->model()->rowCount(); ++row) {
        std::printf("location: %s\n", qPrintable(RowText(*files.locationList, row)));
      }
    }
    std::fflush(stdout);
  });
  window.show();
  QTimer::singleShot(0, &window, [&window] {
    if (!QTest::qWaitForWindowExposed(&window)) return;
    const corvane::MainWindow::Parts& ui = window.parts();
    const QRect line = ui.driveList->visualItemRect(ui.driveList->item(0));
    QTest::mouseClick(ui.driveList->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseClick(ui.startItem, Qt::LeftButton);
  });
  return QApplication::exec();
}
