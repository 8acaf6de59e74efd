// A scan from the window runs the walk on its worker thread: a chain of folders far deeper than
// the open-file limit must be walked there to the bottom too.

#include <QTableView>
#include <QtTest>

#include "tests/engine/deep_tree.h"
#include "tests/engine/test_tree.h"
#include "tests/ui/window_test_support.h"

namespace corvane::testing {

class DeepTreeWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void AScanFromTheWindowReachesTheBottomOfADeepChain() {
    TempTree tree(FastTemporaryFolder());
    const DeepChain chain(tree.Root(), 25'000);
    const OpenFileLimit limit(256);
    const auto window = MakeWindow({MakeVolume(tree.Root())});
    QVERIFY(window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window, 120'000));
    QCOMPARE(window->Engine().FilesScanned(), 4);
    QCOMPARE(window->Engine().Groups().Count(), std::size_t{2});
    QCOMPARE(window->Files().parts().groupList->model()->rowCount(), 2);
  }
};

}  // namespace corvane::testing

QTEST_MAIN(corvane::testing::DeepTreeWindowTest)
#include "deep_tree_window_test.moc"
