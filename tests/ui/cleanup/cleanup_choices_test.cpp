// The Clean Up dialog keeps the user's choices: Cancel asks before it throws a change away, the
// rule, the action and the size come back at the next opening, the preview keeps its open groups
// and marks the groups a tie settled; sharing blocks says where it cannot.

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "tests/ui/window_test_support.h"
#include "ui/cleanup/cleanup_dialog.h"
#include "ui/cleanup/cleanup_memory.h"
#include "ui/cleanup/cleanup_preview_model.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

void SetTime(const QString& path, qint64 seconds) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(
      file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
}

// Groups of two copies each, a.txt to c.txt in folders one and two, the copy in one older.
void BuildThreeGroups(const FileTree& tree) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    tree.File(QString("one/%1").arg(name), name);
    tree.File(QString("two/%1").arg(name), name);
    SetTime(tree.Root() + QString("/one/%1").arg(name), 1000);
    SetTime(tree.Root() + QString("/two/%1").arg(name), 2000);
  }
}

struct ChoicesWindow {
  FileTree tree;
  std::unique_ptr<MainWindow> window;
  std::shared_ptr<std::string> chosenFolder = std::make_shared<std::string>();
  std::shared_ptr<RememberedCleanup> remembered = std::make_shared<RememberedCleanup>();
};

std::unique_ptr<ChoicesWindow> ScanChoicesTree(const std::function<void(const FileTree&)>& build) {
  auto scanned = std::make_unique<ChoicesWindow>();
  build(scanned->tree);
  MainWindowSetup setup;
  setup.chooseFolder = [chosen = scanned->chosenFolder](QWidget*) { return *chosen; };
  setup.recallCleanup = [kept = scanned->remembered](bool) { return *kept; };
  // As the settings keep it: what is not given stays as it was.
  setup.rememberCleanup = [kept = scanned->remembered](bool, const RememberedCleanup& given) {
    if (given.rule) kept->rule = given.rule;
    if (given.action) kept->action = given.action;
    if (given.size.isValid()) kept->size = given.size;
  };
  scanned->window = MakeWindow({MakeVolume(scanned->tree.RootBytes())}, std::move(setup));
  if (!scanned->window) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

// Opens the dialog through the window's button and runs `act` in it; false when it never showed.
bool InDialog(MainWindow& window, const std::function<void(CleanupDialog&)>& act) {
  const auto shown = WhenModalAppears<CleanupDialog>(act);
  QTest::mouseClick(window.parts().cleanUpButton, Qt::LeftButton);
  return *shown;
}

// Answers every message box shown while it lives, and keeps their titles and texts.
class BoxWatch {
 public:
  explicit BoxWatch(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      seen << box->windowTitle() + ": " + box->text();
      QAbstractButton* button = box->button(answer_);
      if (button == nullptr) button = box->button(QMessageBox::Ok);
      QTest::mouseClick(button, Qt::LeftButton);
    });
    timer_.start();
  }
  void Answer(QMessageBox::StandardButton answer) { answer_ = answer; }

  QStringList seen;

 private:
  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

QModelIndex RowNamed(const QAbstractItemModel& preview, const QString& name) {
  for (int row = 0; row < preview.rowCount(); ++row) {
    if (preview.index(row, 0).data().toString() == name) return preview.index(row, 0);
  }
  return {};
}

QStringList RowNames(const QAbstractItemModel& preview) {
  QStringList names;
  for (int row = 0; row < preview.rowCount(); ++row)
    names << preview.index(row, 0).data().toString();
  return names;
}

// The copy of `group` whose Action column says `state`, by its path.
QString CopyWith(const QAbstractItemModel& preview, const QModelIndex& group,
                 const QString& state) {
  for (int row = 0; row < preview.rowCount(group); ++row) {
    if (preview.index(row, CleanupPreviewModel::kState, group).data().toString() == state) {
      return preview.index(row, 0, group).data().toString();
    }
  }
  return {};
}

}  // namespace

class CleanupChoicesTest : public QObject {
  Q_OBJECT

 private slots:
  // A backup made with its times kept: by the oldest, the copy outside Backup stays, and the
  // group says that a tie settled it; "Show ties first" brings such groups up.
  void TieMarkedAndShownFirst() {
    const auto scanned = ScanChoicesTree([](const FileTree& tree) {
      BuildThreeGroups(tree);
      tree.File("Backup/2020/x.jpg", "picture");
      tree.File("Pictures/2020/x.jpg", "picture");
      SetTime(tree.Root() + "/Backup/2020/x.jpg", 5000);
      SetTime(tree.Root() + "/Pictures/2020/x.jpg", 5000);
    });
    QVERIFY(scanned);
    const QString root = scanned->tree.Root();
    QString kept;
    QStringList marks;
    QStringList order;
    QStringList tiesFirst;
    QString markAfterKeep;
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      QAbstractItemModel& preview = *ui.preview->model();
      const QModelIndex tie = RowNamed(preview, "x.jpg");
      kept = CopyWith(preview, tie, "stays");
      for (const QString& name : RowNames(preview)) {
        marks << name + ": " +
                     RowNamed(preview, name)
                         .siblingAtColumn(CleanupPreviewModel::kModified)
                         .data()
                         .toString();
      }
      order = RowNames(preview);
      ui.tiesFirst->click();
      tiesFirst = RowNames(preview);
      ui.tiesFirst->click();
      order << RowNames(preview);
      // The user's word settles it now.
      const QModelIndex group = RowNamed(preview, "x.jpg");
      for (int row = 0; row < preview.rowCount(group); ++row) {
        if (preview.index(row, CleanupPreviewModel::kState, group).data() != "stays") {
          ui.preview->setCurrentIndex(preview.index(row, 0, group));
        }
      }
      ui.keepCopyButton->click();
      markAfterKeep = group.siblingAtColumn(CleanupPreviewModel::kModified).data().toString();
      dialog.done(QDialog::Rejected);
    }));
    QCOMPARE(kept, root + "/Pictures/2020/x.jpg");
    marks.sort();
    QCOMPARE(marks, (QStringList{"a.txt: ", "b.txt: ", "c.txt: ", "x.jpg: tie: kept by name"}));
    QCOMPARE(tiesFirst.size(), 4);
    QCOMPARE(tiesFirst.front(), QString("x.jpg"));
    QCOMPARE(order.mid(4), order.mid(0, 4));  // back in its order
    QCOMPARE(markAfterKeep, QString());
  }

  void CancelAsksOnlyAfterAChange() {
    const auto scanned = ScanChoicesTree(BuildThreeGroups);
    QVERIFY(scanned);
    *scanned->chosenFolder = scanned->tree.PathBytes("one");
    BoxWatch boxes(QMessageBox::No);
    bool closed = false;
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      // Choices picked back as they were are no change.
      dialog.parts().keepNewest->click();
      dialog.parts().keepOldest->click();
      QTest::mouseClick(dialog.parts().cancelButton, Qt::LeftButton);
      closed = !dialog.isVisible();
    }));
    QVERIFY(closed);
    QCOMPARE(boxes.seen, QStringList());

    const std::vector<std::pair<const char*, std::function<void(CleanupDialog&)>>> changes = {
        {"untick",
         [](CleanupDialog& dialog) {
           QAbstractItemModel& preview = *dialog.parts().preview->model();
           preview.setData(preview.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
         }},
        {"keep this copy",
         [](CleanupDialog& dialog) {
           QAbstractItemModel& preview = *dialog.parts().preview->model();
           const QModelIndex group = preview.index(0, 0);
           const QModelIndex going =
               preview.index(0, CleanupPreviewModel::kState, group).data() == "stays"
                   ? preview.index(1, 0, group)
                   : preview.index(0, 0, group);
           dialog.parts().preview->setCurrentIndex(going);
           dialog.parts().keepCopyButton->click();
         }},
        {"rule", [](CleanupDialog& dialog) { dialog.parts().keepShortest->click(); }},
        {"action", [](CleanupDialog& dialog) { dialog.parts().hardLink->click(); }},
        {"protected folder",
         [](CleanupDialog& dialog) { dialog.parts().addProtectedButton->click(); }},
    };
    for (const auto& [name, change] : changes) {
      boxes.seen.clear();
      bool keptOpen = false;
      bool closedOnYes = false;
      QVERIFY(InDialog(*scanned->window, [&, &change = change](CleanupDialog& dialog) {
        change(dialog);
        boxes.Answer(QMessageBox::No);
        QTest::mouseClick(dialog.parts().cancelButton, Qt::LeftButton);
        keptOpen = dialog.isVisible();
        boxes.Answer(QMessageBox::Yes);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        closedOnYes = !dialog.isVisible();
      }));
      QVERIFY2(keptOpen, name);
      QVERIFY2(closedOnYes, name);
      QCOMPARE(boxes.seen,
               (QStringList{"Confirm: Discard your changes?", "Confirm: Discard your changes?"}));
    }
    QVERIFY(scanned->window->parts().cleanUpButton->isEnabled());
    QCOMPARE(scanned->remembered->rule, std::nullopt);  // nothing went ahead
  }

  void RuleActionAndSizeComeBack() {
    const auto scanned = ScanChoicesTree(BuildThreeGroups);
    QVERIFY(scanned);
    BoxWatch boxes(QMessageBox::Yes);
    QSignalSpy ended(scanned->window.get(), &MainWindow::CleanupEnded);
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      ui.keepNewest->click();
      ui.deleteCopies->click();
      dialog.resize(900, 700);
      // Two groups stay for the next opening.
      QAbstractItemModel& preview = *ui.preview->model();
      for (const char* name : {"a.txt", "b.txt"}) {
        preview.setData(RowNamed(preview, name), Qt::Unchecked, Qt::CheckStateRole);
      }
      ui.cleanUpButton->click();
    }));
    if (ended.isEmpty()) QVERIFY(ended.wait(20000));
    QTRY_COMPARE(boxes.seen.size(), 2);  // the question, the report
    QVERIFY(!QFile::exists(scanned->tree.Root() + "/one/c.txt"));
    QVERIFY(QFile::exists(scanned->tree.Root() + "/two/c.txt"));

    QStringList opened;
    const auto look = [&opened](const CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      opened << QString("%1 %2 %3x%4")
                    .arg(ui.keepNewest->isChecked() ? "newest" : "other")
                    .arg(ui.deleteCopies->isChecked() ? "delete" : "other")
                    .arg(dialog.width())
                    .arg(dialog.height());
    };
    // Cancel throws the rule away, not the size.
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      look(dialog);
      dialog.parts().keepShortest->click();
      dialog.resize(820, 660);
      QTest::mouseClick(dialog.parts().cancelButton, Qt::LeftButton);
    }));
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      look(dialog);
      dialog.done(QDialog::Rejected);
    }));
    QCOMPARE(opened, (QStringList{"newest delete 900x700", "newest delete 820x660"}));

    // The settings keep them apart for files and for folders, a folder as its bytes.
    QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).clear();
    const std::string folder = "/a/b\xff";
    RememberCleanup(false, {KeepRule{KeepRule::Kind::Below, folder}, CleanupAction::ShareSpace,
                            QSize(800, 600)});
    const RememberedCleanup files = RecallCleanup(false);
    QVERIFY(files.rule && files.rule->kind == KeepRule::Kind::Below);
    QCOMPARE(files.rule->folder, folder);
    QCOMPARE(files.action, CleanupAction::ShareSpace);
    QCOMPARE(files.size, QSize(800, 600));
    const RememberedCleanup folders = RecallCleanup(true);
    QVERIFY(!folders.rule && !folders.action && !folders.size.isValid());
  }

  // At the size it first opens, the preview shows more than a few rows; a new rule keeps the
  // groups the user closed closed and the others open.
  void PreviewHasRoomAndKeepsItsOpenGroups() {
    const auto scanned = ScanChoicesTree(BuildThreeGroups);
    QVERIFY(scanned);
    int rowsShown = 0;
    bool closedStays = false;
    bool openStays = false;
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      QTreeView& view = *dialog.parts().preview;
      QTest::qWait(0);
      rowsShown = view.viewport()->height() / view.visualRect(view.model()->index(0, 0)).height();
      view.collapse(RowNamed(*view.model(), "b.txt"));
      dialog.parts().keepShortest->click();
      closedStays = !view.isExpanded(RowNamed(*view.model(), "b.txt"));
      openStays = view.isExpanded(RowNamed(*view.model(), "c.txt"));
      dialog.done(QDialog::Rejected);
    }));
    QVERIFY2(rowsShown >= 8, qPrintable(QString::number(rowsShown)));
    QVERIFY(closedStays);
    QVERIFY(openStays);
  }

  // Sharing: the copies that stay and share say so, and a file system that cannot share is told
  // of as the choice is picked, with no promise of bytes freed.
  void SharingSaysWhatItCanDo() {
    const auto scanned = ScanChoicesTree(BuildThreeGroups);
    QVERIFY(scanned);
    const QByteArray type = QStorageInfo(scanned->tree.Root()).fileSystemType();
    if (type == "btrfs" || type == "xfs" || type == "bcachefs") {
      QSKIP("the temporary folder's file system can share blocks");
    }
    QString shared;
    QString gone;
    QString note;
    QString summary;
    bool cleanUpOff = false;
    bool noteGone = false;
    QVERIFY(InDialog(*scanned->window, [&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      QAbstractItemModel& preview = *ui.preview->model();
      ui.shareSpace->click();
      shared = CopyWith(preview, RowNamed(preview, "a.txt"), "shares");
      QTRY_VERIFY_WITH_TIMEOUT(ui.sharingNote->text().contains("cannot share"), 10000);
      note = ui.sharingNote->isVisible() ? ui.sharingNote->text() : QString();
      summary = ui.summaryLabel->text();
      cleanUpOff = !ui.cleanUpButton->isEnabled();
      ui.moveToTrash->click();
      gone = CopyWith(preview, RowNamed(preview, "a.txt"), "goes");
      noteGone = ui.sharingNote->isHidden();
      dialog.done(QDialog::Rejected);
    }));
    QCOMPARE(shared, scanned->tree.Root() + "/two/a.txt");
    QCOMPARE(gone, shared);
    QVERIFY2(
        note.startsWith(QString("The file system of \"%1/").arg(scanned->tree.Root())) &&
            note.endsWith("\" cannot share blocks between files: its copies stay as they are."),
        qPrintable(note));
    QVERIFY2(!summary.contains("freeing"), qPrintable(summary));
    QVERIFY(cleanUpOff);
    QVERIFY(noteGone);
  }
};

QTEST_MAIN(CleanupChoicesTest)
#include "cleanup_choices_test.moc"
