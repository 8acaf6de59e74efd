// The note the window shows at its start when a clean-up that stopped left files aside.

#include <sys/stat.h>

#include <QMessageBox>
#include <QtTest>
#include <fstream>
#include <memory>

#include "engine/platform/linux/aside_record.h"
#include "tests/ui/window_test_support.h"
#include "ui/window/recovery_note.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

class RecoveryNoteTest : public QObject {
  Q_OBJECT
 private slots:
  // A state folder of each test's own: a journal left alone stays there.
  void init() {
    // Each test gets a new temporary folder and points XDG_STATE_HOME at it, so journals from one
    // test never reach the next. The Corvane subfolder is made because the test writes its
    // journals there.
    state_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_STATE_HOME", state_->path().toUtf8());
    QDir().mkpath(state_->filePath(QStringLiteral("Corvane")));
  }

  void ANoteBesideTheWindowSaysWhatWasPutBackAndWhatWasLeftAloneAndHoldsNothingUp() {
    FileTree tree;
    tree.File(QStringLiteral("f/.corvane-0123456789abcdef"), "a copy set aside");
    // lstat reads the set-aside copy itself, so the record carries that file's device, inode and
    // size as they are on disk.
    struct stat facts {};
    ::lstat(tree.PathBytes(QStringLiteral("f/.corvane-0123456789abcdef")).c_str(), &facts);
    platform::AsideRecord left{platform::AsideKind::Copy,
                               tree.PathBytes(QStringLiteral("f")),
                               ".corvane-0123456789abcdef",
                               "x.txt",
                               {facts.st_dev, facts.st_ino, facts.st_size, {}, {}},
                               0,
                               0,
                               {}};
    ::stat(left.folder.c_str(), &facts);
    // The same stat buffer is reused for the folder "f", so the record also names the folder by
    // its device and inode.
    left.folderDevice = facts.st_dev;
    left.folderInode = facts.st_ino;
    std::ofstream(state_->filePath(QStringLiteral("Corvane/1-ended.journal")).toStdString())
        << platform::RecordLine(1, left);
    // This second journal holds the same record, but the permissions set below let others write to
    // it. It is therefore left alone, and the note names its path.
    const QString shared = state_->filePath(QStringLiteral("Corvane/2-shared.journal"));
    std::ofstream(shared.toStdString()) << platform::RecordLine(1, left);
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther);
    QWidget window;
    window.show();

    // The window is already shown, so any note this call makes becomes a child of the window that
    // the test can find.
    RecoverLeftAsideFiles(&window);

    const QList<QMessageBox*> notes = window.findChildren<QMessageBox*>();
    // Only the first journal is obeyed, which gives "1 file". Both outcomes come together in one
    // note, and it is non-modal so the window is not blocked.
    QCOMPARE(notes.size(), 1);
    QVERIFY(notes[0]->isVisible());
    QCOMPARE(notes[0]->windowModality(), Qt::NonModal);
    QCOMPARE(notes[0]->text(),
             QStringLiteral("Put back 1 file left aside by a clean-up that stopped.\n\nLeft alone "
                            "\"%1\": the journals of a clean-up are obeyed only when they are "
                            "yours alone.")
                 .arg(shared));
    // The copy ".corvane-0123456789abcdef" is back under the name its record gives, x.txt.
    QVERIFY(QFileInfo::exists(tree.Root() + QStringLiteral("/f/x.txt")));
  }

  void NothingIsShownWhenNothingWasLeftAside() {
    QWidget window;
    window.show();
    RecoverLeftAsideFiles(&window);
    // init gave this test a fresh state folder with no journals, so there is nothing to report.
    QVERIFY(window.findChildren<QMessageBox*>().isEmpty());
  }

 private:
  // Each init replaces the previous folder, which deletes it.
  std::unique_ptr<QTemporaryDir> state_;
};

}  // namespace

QTEST_MAIN(RecoveryNoteTest)
#include "recovery_note_test.moc"
