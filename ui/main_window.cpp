/*
 * Builds and runs the main window: a command bar for choosing drives and folders, starting and
 * stopping a scan and setting options; a Files view (group list over location list) and a Folders
 * view (set list over folder list) that take turns in the same place; and strips of buttons that
 * delete, clean up or show content. Scans and clean-ups run on the BackgroundScan and
 * BackgroundCleanup workers. While either one holds the engine's index, every model is cleared so
 * no view reads it, and the Finished slots refill the models from the engine. Folder sets are
 * derived from the groups; after a removal they are marked stale and found again when the Folders
 * view is next shown. Every question that runs the event loop is followed by a fresh check that
 * the index is free and the lists still show what was chosen.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

#include "engine/platform/folder_check.h"
#include "engine/platform/trash.h"
#include "engine/print_store.h"
#include "engine/protected_folders.h"
#include "resources/version_info.h"
#include "ui/cleanup_dialog.h"
#include "ui/cleanup_progress_window.h"
#include "ui/cleanup_report.h"
#include "ui/column_fit.h"
#include "ui/control_states.h"
#include "ui/copy_places.h"
#include "ui/display_text.h"
#include "ui/donation_reminder.h"
#include "ui/drive_list.h"
#include "ui/error_report.h"
#include "ui/file_content_window.h"
#include "ui/folder_chooser.h"
#include "ui/folder_list_model.h"
#include "ui/folder_memory.h"
#include "ui/folder_set_list_model.h"
#include "ui/gradient_panel.h"
#include "ui/group_bar.h"
#include "ui/group_list_model.h"
#include "ui/hint_timing.h"
#include "ui/keyboard_menu.h"
#include "ui/location_list_model.h"
#include "ui/pictures.h"
#include "ui/removal_question.h"
#include "ui/removal_report.h"
#include "ui/unread_note.h"
#include "ui/window_placement.h"

namespace corvane {

namespace {

// Pixel sizes of the fixed layout. The location and folder lists share one height, and every strip
// button has one size and one starting place.
constexpr int kTitleBandHeight = 65;
constexpr int kCommandBarWidth = 183;
constexpr int kLocationStripHeight = 30;
constexpr int kGroupStripHeight = 29;
constexpr int kLocationListHeight = 160;
constexpr QSize kStripButtonSize(125, 25);
constexpr QPoint kStripButtonPlace(4, 2);
// The Files/Folders switch, to the right of the group strip's buttons.
constexpr QSize kViewButtonSize(60, 25);
// Left edge of the Files button. The Folders button sits one button width plus 4 pixels further
// right, at 270 + 60 + 4 = 334.
constexpr int kViewSwitchLeft = 270;
// Until the window manager has framed the window, assume the designed frame around the client.
constexpr QSize kAssumedFrameExtent =
    MainWindow::kMinimumFrameSize - MainWindow::kDesignedClientSize;

// The end colours of the left-to-right gradients that start from white: one for the title band,
// one for both strips.
const QColor kTitleBandStop(204, 224, 255);
const QColor kStripStop(230, 242, 255);

// These are functions so that each use goes through tr() again. ShowProgress and ShowStoreUse
// append a space and a number to the same caption.
QString FilesScannedCaption() { return MainWindow::tr("Files Scanned:"); }
QString FilesFoundCaption() { return MainWindow::tr("Files Found:"); }
QString PrintsReusedCaption() { return MainWindow::tr("Prints Reused:"); }
QString FilesReadCaption() { return MainWindow::tr("Files Read:"); }
QString DataReadCaption() { return MainWindow::tr("Data Read:"); }
// Used for the item's first tooltip and again by ShowStoreWarning, which restores it once no store
// warning is left.
QString PrintsReusedHint() {
  return MainWindow::tr(
      "Number of files whose prints were remembered from an earlier scan\n"
      "and which were not read again.");
}

// The hints of the strip buttons, which act on files or on folders as the view shows them.
QString CleanUpHint(bool folders) {
  if (folders) {
    return MainWindow::tr(
        "Keeps one folder in every set, by a rule of your choice, and moves the copies\n"
        "in the others to the trash, deletes them or replaces them by hard links.");
  }
  return MainWindow::tr(
      "Keeps one copy in every group, by a rule of your choice,\n"
      "and moves the others to the trash, deletes them or replaces them by hard links.");
}

// ShowView calls this too, so the delete button's tooltip follows the Files/Folders switch.
QString DeleteHint(bool folders) {
  if (folders) {
    return MainWindow::tr("Delete the copies in the selected folders, then the folders left empty");
  }
  return MainWindow::tr("Delete the selected files");
}

// Every font of the window is Arial sized in pixels, matching the layout's fixed pixel geometry.
QFont ArialOfPixelSize(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Reads a key through setup.version, which the constructor fills with VersionString when left
// empty; the result is taken as UTF-8.
QString VersionValue(const MainWindowSetup& setup, std::string_view key) {
  return QString::fromStdString(setup.version(key));
}

// A flat button with a picture on one of the strips under the lists.
QToolButton* MakeStripButton(const QString& caption, const QString& picture, const QString& hint,
                             QWidget* strip) {
  auto* button = new QToolButton(strip);
  button->setText(caption);
  button->setIcon(PictureIcon(picture, QSize(16, 16)));
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(kStripButtonSize);
  // Every strip button starts at the same place; BuildResultArea moves the second button on a
  // strip itself.
  button->move(kStripButtonPlace);
  return button;
}

// Builds each of the four lists the same way: whole-row, multi-row selection, read-only cells and
// no row header. The widths apply to columns in order, and columns beyond the vector keep Qt's
// default width.
QTableView* MakeReportList(QAbstractItemModel* model, const std::vector<int>& columnWidths,
                           QWidget* parent) {
  auto* list = new QTableView(parent);
  list->setModel(model);
  list->setFont(ArialOfPixelSize(11));
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(true);
  list->setWordWrap(false);
  list->setCornerButtonEnabled(false);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font's height plus 4 pixels, so every row is equally tall
  // whatever its text.
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
  QHeaderView* header = list->horizontalHeader();
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < static_cast<int>(columnWidths.size()); ++column) {
    header->resizeSection(column, columnWidths[static_cast<std::size_t>(column)]);
  }
  // A click on a header sorts by its column, a second reverses; until then, the found order.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setSortIndicatorShown(true);
  // Sorting is enabled only after the indicator is cleared, so enabling it asks for no column and
  // the rows stay in the found order.
  list->setSortingEnabled(true);
  return list;
}

// One side of the Files/Folders switch: a flat button that stays down while its view is shown.
QToolButton* MakeViewButton(const QString& caption, const QString& hint, int left, QWidget* strip) {
  auto* button = new QToolButton(strip);
  button->setText(caption);
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(true);
  // Auto-exclusive with the other checkable button on the same strip: checking one unchecks the
  // other, and a click on the checked one leaves it checked.
  button->setAutoExclusive(true);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(kViewButtonSize);
  button->move(left, kStripButtonPlace.y());
  return button;
}

// Counts whole selected rows. With SelectRows behaviour, selections are made of whole rows.
int SelectedRowCount(const QTableView& list) {
  return static_cast<int>(list.selectionModel()->selectedRows().size());
}

// The selected rows of a list, from the top down.
std::vector<int> SelectedRows(const QTableView& list) {
  std::vector<int> rows;
  for (const QModelIndex& row : list.selectionModel()->selectedRows()) rows.push_back(row.row());
  // selectedRows need not come in row order; sorting gives the top-down order that callers index
  // by.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A modal box. exec runs the event loop until OK is pressed, so anything checked before the call
// may have changed after it.
void ShowWarning(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, MainWindow::tr("Warning"), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

// Each hook left empty in the setup gets the program's own default; hooks already set are kept as
// given.
MainWindow::MainWindow(MainWindowSetup setup, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)) {
  if (!setup_.version) setup_.version = VersionString;
  if (!setup_.drives) {
    setup_.drives = [] {
      std::vector<Volume> rows;
      GetDrives(rows);
      return rows;
    };
  }
  if (!setup_.recallFolders) setup_.recallFolders = RecallFolders;
  if (!setup_.keepFolders) setup_.keepFolders = KeepFolders;
  if (!setup_.recallProtectedFolders) setup_.recallProtectedFolders = RecallProtectedFolders;
  if (!setup_.keepProtectedFolders) setup_.keepProtectedFolders = KeepProtectedFolders;
  // The start folders of the two choosers. The default hooks capture this and read these fields at
  // each call.
  addFolderStart_ = QDir::homePath();
  saveListStart_ = QDir::homePath();
  if (!setup_.recallRule) setup_.recallRule = RecallRule;
  if (!setup_.rememberRule) setup_.rememberRule = RememberRule;
  if (!setup_.chooseFolder) {
    setup_.chooseFolder = [this](QWidget* owner) { return ChooseFolder(owner, addFolderStart_); };
  }
  // openFolder reports whether the URL could be opened; OpenFolderOfRow and OpenContainingFolder
  // report a false result as an error.
  if (!setup_.openFolder) setup_.openFolder = QDesktopServices::openUrl;
  if (!setup_.chooseListFile) {
    setup_.chooseListFile = [this](QWidget* owner) {
      return ChooseListFile(owner, saveListStart_);
    };
  }
  if (!setup_.recallOption) setup_.recallOption = RecallOption;
  if (!setup_.keepOption) setup_.keepOption = KeepOption;
  setObjectName(QStringLiteral("MainWindow"));
  setFont(ArialOfPixelSize(12));
  // The client size from the design. PlaceOnScreen later adds the assumed frame to it.
  resize(kDesignedClientSize);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // BuildResultArea must come before BuildCommandBar: UpdateGui at the end reads controls from
  // both.
  BuildTitleBand();
  column->addWidget(parts_.titleBand);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  BuildResultArea();
  BuildCommandBar();
  row->addWidget(parts_.resultArea, 1);
  row->addWidget(parts_.commandBar);
  column->addLayout(row, 1);

  // Progress updates the counters while a run goes on. Finished clears scanning_ and refills the
  // lists from the engine.
  connect(&scan_, &BackgroundScan::Progress, this, &MainWindow::ShowProgress);
  connect(&scan_, &BackgroundScan::StoreWarning, this, &MainWindow::NoteStoreWarning);
  connect(&scan_, &BackgroundScan::Finished, this, &MainWindow::ScanFinished);
  connect(&cleanup_, &BackgroundCleanup::Finished, this, &MainWindow::CleanupFinished);
  // When the desktop session ends, AnswerSessionEnd puts the window through the same steps as a
  // close.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this, &MainWindow::AnswerSessionEnd);
  }

  // Runs after every widget is built. UpdateGui runs last, after the drive list is filled, so the
  // first enabled states match the list.
  PlaceOnScreen();
  ShowVersion();
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ApplyHintTiming(*application);
  }
  FillDriveList();
  UpdateGui();
}

MainWindow::~MainWindow() {
  // A running scan is stopped and waited for before the engine goes, and the wait cursor that
  // StartScanning set is restored.
  if (scanning_) {
    engine_.StopScanning();
    scan_.Wait();
    QGuiApplication::restoreOverrideCursor();
  }
  // A clean-up still running is cancelled and waited for, so the worker is done with the index
  // before the models and engine are destroyed.
  cleanup_.Cancel();
  cleanup_.Wait();
  // The views must not read the index once it is gone.
  locationRows_->Clear();
  groupRows_->Clear();
  ClearFolderLists();
}

// Places the window, with the frame added to its size, in the primary screen's work area through
// PlaceInWorkArea. With no primary screen, it stays where it is.
void MainWindow::PlaceOnScreen() {
  // The real frame is unknown until the window manager reports it; moveEvent then replaces this
  // value.
  frameExtent_ = kAssumedFrameExtent;
  ApplyMinimumSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    move(PlaceInWorkArea(screen->availableGeometry(), size() + frameExtent_));
  }
}

void MainWindow::ShowVersion() {
  const QString product = VersionValue(setup_, "ProductName");
  setWindowTitle(tr("%1 V%2, %3 - %4")
                     .arg(product, VersionValue(setup_, "FileVersion"),
                          VersionValue(setup_, "LegalCopyright"), VersionValue(setup_, "Website")));
  parts_.titleLabel->setText(product);
  // The label is placed without a layout, so adjustSize is what sizes it to the new text.
  parts_.titleLabel->adjustSize();
}

// The band's children are placed by absolute position rather than by a layout: the picture at (4,
// 2) and the name at (80, 18).
void MainWindow::BuildTitleBand() {
  parts_.titleBand =
      new GradientPanel(Qt::white, kTitleBandStop, GradientPanel::Direction::Horizontal, this);
  parts_.titleBand->setFixedHeight(kTitleBandHeight);
  parts_.titlePicture = new QLabel(parts_.titleBand);
  // Rendered at the window's device pixel ratio so that the picture stays sharp on dense screens.
  parts_.titlePicture->setPixmap(
      RenderPicture(QStringLiteral("title.svg"), QSize(58, 60), devicePixelRatioF()));
  parts_.titlePicture->setAttribute(Qt::WA_TranslucentBackground);
  parts_.titlePicture->adjustSize();
  parts_.titlePicture->move(4, 2);
  parts_.titleLabel = new QLabel(parts_.titleBand);
  parts_.titleLabel->setFont(ArialOfPixelSize(27, true));
  parts_.titleLabel->setForegroundRole(QPalette::WindowText);
  parts_.titleLabel->move(80, 18);
}

// Stacks six widgets in one column, and ShowView shows one pair at a time. The upper lists take
// the stretch (factor 1), while the lower lists keep their fixed 160-pixel height.
void MainWindow::BuildResultArea() {
  parts_.resultArea = new QWidget(this);
  auto* column = new QVBoxLayout(parts_.resultArea);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  groupRows_ = new GroupListModel(this);
  parts_.groupList = MakeReportList(groupRows_, {200, 70, 50}, parts_.resultArea);
  // A change in the group selection refills the location list; a change in the location selection
  // only decides the controls again.
  connect(parts_.groupList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::OnGroupSelectionChanged);

  parts_.groupStrip = new GradientPanel(Qt::white, kStripStop, GradientPanel::Direction::Horizontal,
                                        parts_.resultArea);
  parts_.groupStrip->setFixedHeight(kGroupStripHeight);
  parts_.showContentButton =
      MakeStripButton(tr("Show Content"), QStringLiteral("show_content.svg"),
                      tr("Displays the content of the selected file.\n"
                         "This function is only available when one file is selected."),
                      parts_.groupStrip);
  connect(parts_.showContentButton, &QToolButton::clicked, this, &MainWindow::ShowContent);
  parts_.cleanUpButton = MakeStripButton(tr("Clean Up..."), QStringLiteral("clean_up.svg"),
                                         CleanUpHint(false), parts_.groupStrip);
  // Clean Up sits one button width plus 4 pixels to the right of Show Content: at 4 + 125 + 4 =
  // 133.
  parts_.cleanUpButton->move(kStripButtonPlace + QPoint(kStripButtonSize.width() + 4, 0));
  connect(parts_.cleanUpButton, &QToolButton::clicked, this, &MainWindow::CleanUpGroups);

  locationRows_ = new LocationListModel(this);
  parts_.locationList = MakeReportList(locationRows_, {200, 130, 130}, parts_.resultArea);
  parts_.locationList->setFixedHeight(kLocationListHeight);
  // The ends of a path tell most: its top folders and the folder that holds the copy.
  parts_.locationList->setTextElideMode(Qt::ElideMiddle);
  connect(parts_.locationList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::UpdateGui);

  parts_.locationStrip = new GradientPanel(Qt::white, kStripStop,
                                           GradientPanel::Direction::Horizontal, parts_.resultArea);
  parts_.locationStrip->setFixedHeight(kLocationStripHeight);
  parts_.deleteButton = MakeStripButton(tr("Delete Selected"), QStringLiteral("delete.svg"),
                                        DeleteHint(false), parts_.locationStrip);
  connect(parts_.deleteButton, &QToolButton::clicked, this, &MainWindow::DeleteSelectedCopies);

  // Runs before the column is filled, because the folder lists go in between the Files lists.
  BuildFolderView();
  column->addWidget(parts_.groupList, 1);
  column->addWidget(parts_.folderSetList, 1);
  column->addWidget(parts_.groupStrip);
  column->addWidget(parts_.locationList);
  column->addWidget(parts_.folderList);
  column->addWidget(parts_.locationStrip);
  // Runs last, because the menus are parented to the group and location lists built above.
  BuildListMenus();
}

// The Folders view has lists of its own in the places of the group and location lists, shown
// one pair at a time, so that the Files view stays exactly as it is.
void MainWindow::BuildFolderView() {
  parts_.filesViewButton =
      MakeViewButton(tr("Files"), tr("Show the groups of files that are copies of one another."),
                     kViewSwitchLeft, parts_.groupStrip);
  parts_.foldersViewButton =
      MakeViewButton(tr("Folders"),
                     tr("Show whole folders that are copies of one another:\n"
                        "folders that hold the same files at every depth."),
                     kViewSwitchLeft + kViewButtonSize.width() + 4, parts_.groupStrip);
  // Starts in the Files view. ShowView keeps both buttons in step with foldersShown_, including
  // when it refuses a switch.
  parts_.filesViewButton->setChecked(true);
  connect(parts_.filesViewButton, &QToolButton::clicked, this, &MainWindow::ShowFiles);
  connect(parts_.foldersViewButton, &QToolButton::clicked, this, &MainWindow::ShowFolders);

  folderSetRows_ = new FolderSetListModel(this);
  parts_.folderSetList = MakeReportList(folderSetRows_, {200, 60, 70, 55}, parts_.resultArea);
  parts_.folderSetList->hide();
  connect(parts_.folderSetList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::OnFolderSetSelectionChanged);
  folderRows_ = new FolderListModel(this);
  parts_.folderList = MakeReportList(folderRows_, {200, 130, 130}, parts_.resultArea);
  parts_.folderList->setFixedHeight(kLocationListHeight);
  parts_.folderList->setTextElideMode(Qt::ElideMiddle);
  parts_.folderList->hide();
  connect(parts_.folderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::UpdateGui);

  // menuRow_ is shared with the location menu. Each opener sets it just before the popup, and Open
  // Folder reads it when chosen.
  parts_.folderMenu = new QMenu(parts_.folderList);
  parts_.openFolderOfSetAction =
      parts_.folderMenu->addAction(tr("Open Folder"), this, [this] { OpenFolderOfRow(menuRow_); });
  parts_.copyFolderPathAction =
      parts_.folderMenu->addAction(tr("Copy Path"), this, &MainWindow::CopySelectedFolderPaths);
  parts_.moveFoldersToTrashAction = parts_.folderMenu->addAction(
      tr("Move to Trash"), this, [this] { CleanUpSelectedFolders(CleanupAction::MoveToTrash); });
  parts_.linkFoldersAction =
      parts_.folderMenu->addAction(tr("Replace by Hard Links"), this,
                                   [this] { CleanUpSelectedFolders(CleanupAction::HardLink); });
  parts_.folderList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.folderList, &QWidget::customContextMenuRequested, this,
          &MainWindow::OpenFolderMenu);
  new KeyboardMenu(parts_.folderList, [this](const QPoint& place) { OpenFolderMenu(place); });
  parts_.folderSetList->setContextMenuPolicy(Qt::CustomContextMenu);
  // The set list borrows the group list's menu, whose one action is Save List. SaveList saves the
  // sets while the Folders view is shown.
  connect(parts_.folderSetList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& place) {
            parts_.groupMenu->popup(parts_.folderSetList->viewport()->mapToGlobal(place));
          });
  new KeyboardMenu(parts_.folderSetList, [this](const QPoint& place) {
    parts_.groupMenu->popup(parts_.folderSetList->viewport()->mapToGlobal(place));
  });
}

// Enables each action for this popup. Open Folder needs a row under the pointer, Copy Path needs a
// selection, and both clean-ups follow the delete button, which UpdateGui set from the folder
// selection.
void MainWindow::OpenFolderMenu(const QPoint& place) {
  const QModelIndex clicked = parts_.folderList->indexAt(place);
  menuRow_ = clicked.isValid() ? clicked.row() : -1;
  parts_.openFolderOfSetAction->setEnabled(!IndexBusy() && menuRow_ >= 0);
  parts_.copyFolderPathAction->setEnabled(!IndexBusy() && SelectedRowCount(*parts_.folderList) > 0);
  parts_.moveFoldersToTrashAction->setEnabled(parts_.deleteButton->isEnabled());
  parts_.linkFoldersAction->setEnabled(parts_.deleteButton->isEnabled());
  parts_.folderMenu->popup(parts_.folderList->viewport()->mapToGlobal(place));
}

void MainWindow::ShowFiles() { ShowView(false); }

void MainWindow::ShowFolders() { ShowView(true); }

void MainWindow::ShowView(bool folders) {
  if (IndexBusy()) {
    // The switch stays where it was while a worker holds the index.
    parts_.foldersViewButton->setChecked(foldersShown_);
    parts_.filesViewButton->setChecked(!foldersShown_);
    return;
  }
  foldersShown_ = folders;
  parts_.foldersViewButton->setChecked(folders);
  parts_.filesViewButton->setChecked(!folders);
  // The sets are found again only on the first show after MarkFolderSetsStale; otherwise
  // folderSets_ is shown as it is.
  if (folders && folderSetsStale_) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // As after the run: a stopped run's folders are not all walked.
    if (!engine_.StopRequested()) {
      folderSets_ = FolderSetsToShow(engine_.Groups(), engine_.Folders());
    }
    // After a stopped run, folderSets_ stays empty, so the set list shows nothing until the next
    // run.
    folderSetsStale_ = false;
    FillFolderLists();
    QGuiApplication::restoreOverrideCursor();
  }
  // Both tooltips switch so that the shared strip buttons describe what they do in this view.
  parts_.cleanUpButton->setToolTip(CleanUpHint(folders));
  parts_.deleteButton->setToolTip(DeleteHint(folders));
  parts_.groupList->setVisible(!folders);
  parts_.locationList->setVisible(!folders);
  parts_.folderSetList->setVisible(folders);
  parts_.folderList->setVisible(folders);
  FitFirstColumns();
  UpdateGui();
}

// Fills the folder list only when exactly one set row is selected. Filling again with the set
// already shown is skipped, so its selection survives.
void MainWindow::OnFolderSetSelectionChanged() {
  const QItemSelection selection = parts_.folderSetList->selectionModel()->selection();
  const FolderCopySet* set = selection.size() == 1 && selection.front().height() == 1
                                 ? folderSetRows_->SetAt(selection.front().top())
                                 : nullptr;
  if (set == nullptr) {
    folderRows_->Clear();
  } else if (folderRows_->Set() != set) {
    folderRows_->Fill(*set);
  }
  UpdateGui();
}

// The folder list is cleared first because it shows one set from the list being replaced.
void MainWindow::FillFolderLists() {
  folderRows_->Clear();
  folderSetRows_->Fill(folderSets_);
}

void MainWindow::ClearFolderLists() {
  folderRows_->Clear();
  folderSetRows_->Clear();
}

// The lists let go of the sets before they are cleared.
void MainWindow::MarkFolderSetsStale() {
  ClearFolderLists();
  folderSets_.clear();
  folderSetsStale_ = true;
  // With the Folders view shown, the sets are found again at once; otherwise, on the next switch
  // to it.
  if (foldersShown_) ShowView(true);
}

void MainWindow::OpenFolderOfRow(int row) {
  // The menu row is checked again at call time, since the list may have changed since the menu
  // opened.
  if (IndexBusy() || folderRows_->Set() == nullptr || row < 0 || row >= folderRows_->rowCount()) {
    return;
  }
  const std::string& path = folderRows_->FolderAt(row).path;
  if (!setup_.openFolder(FolderPathUrl(path))) {
    ShowErrorReport(this, tr("The folder \"%1\" could not be opened").arg(DisplayText(path)));
  }
}

void MainWindow::CopySelectedFolderPaths() {
  if (IndexBusy() || folderRows_->Set() == nullptr) return;
  // Paths are gathered in top-down row order and put on the clipboard as lines of text and as a
  // URI list.
  std::vector<std::string> paths;
  for (const int row : SelectedRows(*parts_.folderList)) {
    paths.push_back(folderRows_->FolderAt(row).path);
  }
  // With no selected row, the clipboard is left as it was.
  if (paths.empty()) return;
  auto folders = std::make_unique<QMimeData>();
  folders->setText(PathLines(paths));
  folders->setData(QStringLiteral("text/uri-list"), PathUriList(paths));
  QGuiApplication::clipboard()->setMimeData(folders.release());  // the clipboard owns it
}

// The location menu acts on the row under the pointer (Show Content, Open Containing Folder) or on
// the selection (Copy Path, Move to Trash).
void MainWindow::BuildListMenus() {
  parts_.locationMenu = new QMenu(parts_.locationList);
  parts_.showCopyContentAction = parts_.locationMenu->addAction(
      tr("Show Content"), this, [this] { ShowCopyContent(menuRow_); });
  parts_.openFolderAction = parts_.locationMenu->addAction(
      tr("Open Containing Folder"), this, [this] { OpenContainingFolder(menuRow_); });
  parts_.copyPathAction =
      parts_.locationMenu->addAction(tr("Copy Path"), this, &MainWindow::CopySelectedPaths);
  parts_.moveToTrashAction = parts_.locationMenu->addAction(tr("Move to Trash"), this,
                                                            &MainWindow::MoveSelectedCopiesToTrash);
  parts_.locationList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.locationList, &QWidget::customContextMenuRequested, this,
          &MainWindow::OpenLocationMenu);
  new KeyboardMenu(parts_.locationList, [this](const QPoint& place) { OpenLocationMenu(place); });

  parts_.groupMenu = new QMenu(parts_.groupList);
  parts_.saveListAction =
      parts_.groupMenu->addAction(tr("Save List..."), this, &MainWindow::SaveList);
  parts_.groupList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.groupList, &QWidget::customContextMenuRequested, this, &MainWindow::OpenGroupMenu);
  new KeyboardMenu(parts_.groupList, [this](const QPoint& place) { OpenGroupMenu(place); });
}

// `place` is in the list's viewport, as the list reports it.
void MainWindow::OpenLocationMenu(const QPoint& place) {
  const QModelIndex clicked = parts_.locationList->indexAt(place);
  menuRow_ = clicked.isValid() ? clicked.row() : -1;
  // Row-bound actions need an idle index and a row under the pointer; a click below the last row
  // disables them.
  const bool onCopy = !IndexBusy() && menuRow_ >= 0;
  parts_.showCopyContentAction->setEnabled(onCopy);
  parts_.openFolderAction->setEnabled(onCopy);
  parts_.copyPathAction->setEnabled(!IndexBusy() && SelectedRowCount(*parts_.locationList) > 0);
  parts_.moveToTrashAction->setEnabled(parts_.deleteButton->isEnabled());
  parts_.locationMenu->popup(parts_.locationList->viewport()->mapToGlobal(place));
}

void MainWindow::OpenGroupMenu(const QPoint& place) {
  parts_.groupMenu->popup(parts_.groupList->viewport()->mapToGlobal(place));
}

// The groups stack top to bottom in the order they are added.
void MainWindow::BuildCommandBar() {
  parts_.commandBar = new GroupBar(this);
  parts_.commandBar->setFixedWidth(kCommandBarWidth);
  BuildDrivesGroup();
  BuildScanGroup();
  BuildOptionsGroup();
  BuildMiscGroup();
}

void MainWindow::BuildDrivesGroup() {
  using Style = GroupBarItem::Style;
  GroupBarGroup* group = parts_.commandBar->AddGroup(tr("Drives and Folders"), 167, true);
  parts_.drivesGroup = group;
  const QIcon drive = ItemIcon(ItemPicture::Drive);
  group->AddItem(tr("Select Drive(s):"), Style::Bold, drive);
  // Room for the drive list, which lies over these rows.
  for (int row = 1; row <= 4; ++row) group->AddItem();
  parts_.selectAllItem = group->AddItem(tr("Select All Drives"), Style::Bold, drive,
                                        tr("Click to select all drives in the list."));
  parts_.selectAllItem->OnClick([this] { SelectAllDrives(); });
  parts_.addFolderItem =
      group->AddItem(tr("Add Folder..."), Style::Bold, ItemIcon(ItemPicture::AddFolder),
                     tr("Add a folder to the list"));
  parts_.addFolderItem->OnClick([this] { AddFolder(); });

  // Placed by hand at (8, 45), 136 by 78 pixels, over the four empty rows added above.
  auto* list = new DriveList(group);
  parts_.driveList = list;
  list->setGeometry(8, 45, 136, 78);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSortingEnabled(false);
  // The list itself has no tooltip, since each line carries its own full path as its hint.
  list->setToolTip({});
  connect(list, &QListWidget::itemSelectionChanged, this, &MainWindow::UpdateGui);
  connect(list, &DriveList::FoldersDropped, this, &MainWindow::AddFolders);
  connect(list, &DriveList::DeletePressed, this, &MainWindow::RemoveSelectedFolders);

  // A right-click shows the list's own actions. UpdateGui enables them only while the list may be
  // used.
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  parts_.addFolderAction = new QAction(tr("Add Folder..."), list);
  connect(parts_.addFolderAction, &QAction::triggered, this, &MainWindow::AddFolder);
  parts_.removeFolderAction = new QAction(tr("Remove Folder"), list);
  connect(parts_.removeFolderAction, &QAction::triggered, this, &MainWindow::RemoveSelectedFolders);
  list->addAction(parts_.addFolderAction);
  list->addAction(parts_.removeFolderAction);
}

void MainWindow::BuildScanGroup() {
  using Style = GroupBarItem::Style;
  GroupBarGroup* group =
      parts_.commandBar->AddGroup(tr("Scanner"), 127 + kOptionRowHeight * kAddedScanRows, false);
  parts_.scanGroup = group;
  parts_.startItem =
      group->AddItem(tr("Start Scanning"), Style::Bold, ItemIcon(ItemPicture::StartScanning),
                     tr("Start scanning for duplicate files."));
  parts_.startItem->OnClick([this] { StartScanning(); });
  parts_.stopItem =
      group->AddItem(tr("Stop Scanning"), Style::Bold, ItemIcon(ItemPicture::StopScanning),
                     tr("Abort scanning for duplicate files."));
  parts_.stopItem->OnClick([this] { StopScanning(); });
  // Starts empty. ShowUnread gives it a caption and, when files went unread, a warning picture and
  // a click.
  parts_.notReadItem = group->AddItem();
  const QIcon information = ItemIcon(ItemPicture::Information);
  parts_.filesScannedItem = group->AddItem(FilesScannedCaption(), Style::Regular, information,
                                           tr("Number of files which have been scanned."));
  parts_.filesFoundItem = group->AddItem(FilesFoundCaption(), Style::Regular, information,
                                         tr("Number of files which exist more then once."));
  parts_.printsReusedItem =
      group->AddItem(PrintsReusedCaption(), Style::Regular, information, PrintsReusedHint());
  parts_.filesReadItem =
      group->AddItem(FilesReadCaption(), Style::Regular, information,
                     tr("Number of files whose contents were read to compare files."));
  parts_.dataReadItem =
      group->AddItem(DataReadCaption(), Style::Regular, information,
                     tr("Size of the file contents that were read to compare files."));
}

void MainWindow::BuildOptionsGroup() {
  GroupBarGroup* group = parts_.commandBar->AddGroup(
      tr("Scanner Options"), 127 + kOptionRowHeight * kAddedOptionRows, false);
  parts_.optionsGroup = group;
  // box points to a member of Parts, so one loop can create each check box and store it in its own
  // field.
  struct OptionRow {
    const char* label;
    const char* labelHint;
    QCheckBox* Parts::*box;
    const char* boxHint;
  };
  // QT_TR_NOOP only marks the texts; tr() in the loop translates them.
  static constexpr OptionRow kRows[] = {
      {QT_TR_NOOP("Skip hidden files:"),
       QT_TR_NOOP("Skip hidden files\nFiles and folders whose names begin with a dot are left "
                  "out unless \"Include dot files:\" is checked"),
       &Parts::skipHiddenBox, QT_TR_NOOP("Check to skip hidden files")},
      {QT_TR_NOOP("Skip system files:"), QT_TR_NOOP("Skip system files"), &Parts::skipSystemBox,
       QT_TR_NOOP("Check to skip system files")},
      {QT_TR_NOOP("Skip executable:"), QT_TR_NOOP("Scan executable files"), &Parts::skipExeBox,
       QT_TR_NOOP("Check to skip executable files")},
      {QT_TR_NOOP("Skip dll, sys, drv:"), "", &Parts::skipDllBox,
       QT_TR_NOOP("Check to skip dll, sys and drv files.")},
      {QT_TR_NOOP("Exe, dll, sys, drv only:"), "", &Parts::exeOnlyBox,
       QT_TR_NOOP("Check to scan only exe, dll, sys and drv files.")},
      {QT_TR_NOOP("Any file name:"), QT_TR_NOOP("Find identical files whatever their names"),
       &Parts::anyNameBox, QT_TR_NOOP("Find identical files whatever their names")},
      {QT_TR_NOOP("Include dot files:"),
       QT_TR_NOOP("Also scan files and folders whose names begin with a dot"), &Parts::dotFilesBox,
       QT_TR_NOOP("Also scan files and folders whose names begin with a dot")},
      {QT_TR_NOOP("Remember prints:"),
       QT_TR_NOOP("Remember the prints of the files read, so that a later scan\n"
                  "reads again only the files that have changed"),
       &Parts::rememberPrintsBox, QT_TR_NOOP("Check to remember the prints of the files read")},
  };
  int index = 0;
  for (const OptionRow& row : kRows) {
    group->AddItem(tr(row.label), GroupBarItem::Style::Regular, {}, tr(row.labelHint));
    auto* box = new QCheckBox(group);
    box->setToolTip(tr(row.boxHint));
    // Boxes sit at x = 128 beside their labels, one kOptionRowHeight apart from y = 25; the fourth
    // box (index 3) sits at 25 + 3 × kOptionRowHeight.
    box->setGeometry(128, 25 + kOptionRowHeight * index, 19, 17);
    parts_.*row.box = box;
    ++index;
  }
  // The skip boxes and Exe-only exclude each other. Any toggle on one side, on or off, unchecks
  // the other side with its signals blocked, so the change does not bounce back.
  connect(parts_.skipExeBox, &QCheckBox::toggled, this, &MainWindow::UncheckExeOnly);
  connect(parts_.skipDllBox, &QCheckBox::toggled, this, &MainWindow::UncheckExeOnly);
  connect(parts_.exeOnlyBox, &QCheckBox::toggled, this, &MainWindow::UncheckSkipExeAndDll);
  // Runs before anyNameBox is connected, so setting the recalled state does not store the rule
  // again.
  RecallRuleBox();
  connect(parts_.anyNameBox, &QCheckBox::toggled, this, [this](bool checked) {
    // Any-name and includeEmpty_ are stored together. includeEmpty_ comes only from the recalled
    // rule and is not changed here.
    setup_.rememberRule({.anyName = checked, .includeEmpty = includeEmpty_});
  });
  RememberOptionBox(parts_.dotFilesBox, "dotFiles");
  // On unless the user turned it off; a build without a store has nothing to remember in.
  RememberOptionBox(parts_.rememberPrintsBox, "rememberPrints", true);
  // Signals are blocked, so unchecking here leaves the stored choice as the user left it.
  if (!PrintStore::Available()) {
    const QSignalBlocker quiet(parts_.rememberPrintsBox);
    parts_.rememberPrintsBox->setChecked(false);
  }
}

// The box starts as it was left, and every change is kept.
void MainWindow::RememberOptionBox(QCheckBox* box, std::string_view name, bool unset) {
  {
    // Signals are blocked while the box is set, so the recalled state is not written straight
    // back.
    const QSignalBlocker quiet(box);
    box->setChecked(setup_.recallOption(name, unset));
  }
  // The key is copied into a std::string because the lambda outlives the string_view it came from.
  connect(box, &QCheckBox::toggled, this,
          [this, key = std::string(name)](bool checked) { setup_.keepOption(key, checked); });
}

void MainWindow::RecallRuleBox() {
  const RememberedRule kept = setup_.recallRule();
  parts_.anyNameBox->setChecked(kept.anyName);
  // includeEmpty_ has no box of its own. ScanOptionsFromBoxes uses it only while any-name is
  // checked.
  includeEmpty_ = kept.includeEmpty;
}

void MainWindow::BuildMiscGroup() {
  parts_.miscGroup =
      parts_.commandBar->AddGroup(tr("Misc"), 47 + kOptionRowHeight * kAddedMiscRows, false);
  parts_.saveListItem = parts_.miscGroup->AddItem(
      tr("Save List..."), GroupBarItem::Style::Regular, ItemIcon(ItemPicture::SaveList),
      tr("Save the list of groups and their copies to a CSV or JSON file."));
  parts_.saveListItem->OnClick([this] { SaveList(); });
  parts_.forgetPrintsItem = parts_.miscGroup->AddItem(
      tr("Forget Prints..."), GroupBarItem::Style::Regular, ItemIcon(ItemPicture::ForgetPrints),
      tr("Forget the prints remembered from earlier scans,\n"
         "so that the next scan reads every file again."));
  parts_.forgetPrintsItem->OnClick([this] { ForgetRememberedPrints(); });
  parts_.exitItem = parts_.miscGroup->AddItem(tr("Exit"), GroupBarItem::Style::Regular,
                                              ItemIcon(ItemPicture::Exit), tr("Exit"));
  // close() goes through closeEvent, so Exit goes through the same steps as the window's close
  // button.
  parts_.exitItem->OnClick([this] { close(); });
}

void MainWindow::FillDriveList() {
  // Lines of the drive list match roots_ one for one by position. Every add and remove keeps both
  // in step, and the rest of the code turns a list line into a root by that index.
  roots_ = ScanRootList(setup_.drives());
  for (std::size_t line = 0; line < roots_.Size(); ++line) AppendLine(roots_.At(line));
  RecallFolderLines();
}

// The list is narrow: the whole path is in the line's hint.
void MainWindow::AppendLine(const ScanRoot& root) {
  auto* line = new QListWidgetItem(DisplayText(root.line), parts_.driveList);
  line->setToolTip(DisplayText(root.path));
}

// A kept folder that is gone (an unplugged disk, say) is left out; the first start offers home.
void MainWindow::RecallFolderLines() {
  // An empty optional means nothing was ever kept, which is the first start.
  const std::optional<std::vector<std::string>> kept = setup_.recallFolders();
  // Paths are kept as bytes, so the home path is encoded with the file-name encoding.
  const std::vector<std::string> folders =
      kept ? *kept : std::vector<std::string>{QFile::encodeName(QDir::homePath()).toStdString()};
  for (const std::string& folder : folders) {
    std::error_code error;
    const std::string real = platform::ResolveFolder(folder, error);
    // A folder that no longer resolves is skipped without a word.
    if (error) continue;
    const ScanRootList::Added added = roots_.AddFolder(real);
    // A folder already listed is not added twice.
    if (added.isNew) AppendLine(roots_.At(added.line));
  }
  // Only the first start stores the list. Later starts keep the stored list as it was, even when
  // some of its folders were skipped.
  if (!kept) KeepFolderLines();
}

void MainWindow::KeepFolderLines() { setup_.keepFolders(roots_.Folders()); }

void MainWindow::AddFolder() {
  if (scanning_) return;
  const std::string path = setup_.chooseFolder(this);
  // An empty path means the chooser was cancelled.
  if (!path.empty()) AddFolders({path});
}

// Resolves each path and appends the new ones. It then selects the line of every path given, new
// or already listed, scrolls to the last one, and shows all refusals in one warning.
void MainWindow::AddFolders(const std::vector<std::string>& paths) {
  if (scanning_) return;
  std::vector<std::size_t> lines;
  QStringList refusals;
  bool listChanged = false;
  for (const std::string& path : paths) {
    std::error_code error;
    const std::string real = platform::ResolveFolder(path, error);
    if (error) {
      refusals << tr("\"%1\" cannot be added to the list: %2.")
                      .arg(DisplayText(path), QString::fromLocal8Bit(error.message()));
      continue;
    }
    const ScanRootList::Added added = roots_.AddFolder(real);
    if (added.isNew) {
      AppendLine(roots_.At(added.line));
      listChanged = true;
    }
    // A duplicate's line is pushed too, so a folder already listed still ends up selected.
    lines.push_back(added.line);
  }
  if (listChanged) KeepFolderLines();
  if (!lines.empty()) {
    {
      // Signals are blocked while the selection is rebuilt line by line, and UpdateGui runs once
      // afterwards.
      const QSignalBlocker quiet(parts_.driveList);
      parts_.driveList->clearSelection();
      for (const std::size_t line : lines) {
        parts_.driveList->item(static_cast<int>(line))->setSelected(true);
      }
    }
    parts_.driveList->scrollToItem(parts_.driveList->item(static_cast<int>(lines.back())));
    UpdateGui();
  }
  if (!refusals.isEmpty()) ShowWarning(this, refusals.join(u'\n'));
}

void MainWindow::RemoveSelectedFolders() {
  if (scanning_) return;
  bool removed = false;
  // Runs from the bottom up, so taking a line does not shift the lines still to be checked.
  for (int line = parts_.driveList->count() - 1; line >= 0; --line) {
    // roots_.Remove decides; a line it refuses stays in both the list and roots_, keeping them in
    // step.
    if (parts_.driveList->item(line)->isSelected() &&
        roots_.Remove(static_cast<std::size_t>(line))) {
      // takeItem hands the item over, and the unique_ptr frees it.
      const std::unique_ptr<QListWidgetItem> item(parts_.driveList->takeItem(line));
      removed = true;
    }
  }
  if (!removed) return;
  KeepFolderLines();
  UpdateGui();
}

// True when any selected line can be removed; this enables Remove Folder.
bool MainWindow::FolderLineSelected() const {
  for (int line = 0; line < parts_.driveList->count(); ++line) {
    if (parts_.driveList->item(line)->isSelected() &&
        roots_.At(static_cast<std::size_t>(line)).IsRemovable()) {
      return true;
    }
  }
  return false;
}

void MainWindow::UpdateGui() {
  // DecideControlStates works from a snapshot of the lists and flags. The Folders view then
  // overrides the commands whose Files-view states do not apply to it.
  const ControlStates states = DecideControlStates({
      .scanning = scanning_,
      .selectedDrives = static_cast<int>(parts_.driveList->selectedItems().size()),
      .selectedLocations = SelectedRowCount(*parts_.locationList),
      .groupSelected = parts_.groupList->selectionModel()->hasSelection(),
      .groups = groupRows_->rowCount(),
      .cleaningUp = cleaningUp_,
  });
  parts_.selectAllItem->setEnabled(states.selectAllDrives);
  parts_.startItem->setEnabled(states.startScanning);
  parts_.stopItem->setEnabled(states.stopScanning);
  parts_.exitItem->setEnabled(states.exit);
  parts_.driveList->setEnabled(states.driveList);
  // Folders come and go only while the list itself may be used.
  parts_.addFolderItem->setEnabled(states.driveList);
  parts_.addFolderAction->setEnabled(states.driveList);
  parts_.removeFolderAction->setEnabled(states.driveList && FolderLineSelected());
  parts_.deleteButton->setEnabled(states.deleteSelected);
  parts_.showContentButton->setEnabled(states.showContent);
  parts_.cleanUpButton->setEnabled(states.cleanUp);
  parts_.saveListItem->setEnabled(states.saveList);
  parts_.saveListAction->setEnabled(states.saveList);
  parts_.filesViewButton->setEnabled(!IndexBusy());
  parts_.foldersViewButton->setEnabled(!IndexBusy());
  if (foldersShown_) {
    // The commands on files have no folder to act on here; one folder of a set must stay.
    const FolderCopySet* set = folderRows_->Set();
    const int selectedFolders = SelectedRowCount(*parts_.folderList);
    // Delete needs at least one folder selected and one left unselected. With a set of 3 folders,
    // selecting 1 or 2 enables it; selecting all 3 does not.
    parts_.deleteButton->setEnabled(!IndexBusy() && set != nullptr && selectedFolders > 0 &&
                                    selectedFolders < static_cast<int>(set->folders.size()));
    parts_.showContentButton->setEnabled(false);
    const bool anySet = !IndexBusy() && !folderSets_.empty();
    parts_.cleanUpButton->setEnabled(anySet);
    parts_.saveListItem->setEnabled(anySet);
    parts_.saveListAction->setEnabled(anySet);
  }
  // rememberPrintsBox is left out here; below, it also depends on the store.
  for (QCheckBox* box :
       {parts_.skipHiddenBox, parts_.skipSystemBox, parts_.skipExeBox, parts_.skipDllBox,
        parts_.exeOnlyBox, parts_.anyNameBox, parts_.dotFilesBox}) {
    box->setEnabled(states.optionBoxes);
  }
  // A run writes to the store: it is neither switched nor emptied under it.
  const bool storeAtHand = PrintStore::Available() && !scanning_;
  // A build without a print store never enables the box.
  parts_.rememberPrintsBox->setEnabled(storeAtHand && states.optionBoxes);
  parts_.forgetPrintsItem->setEnabled(storeAtHand);
}

void MainWindow::SelectAllDrives() {
  parts_.driveList->selectAll();
  UpdateGui();
}

// The location list shows the copies of the one selected group. While several group rows are
// selected it stays empty: its rows carry only folders, and copies of a group other than the
// one a click last chose must never stand there to be picked for deletion.
void MainWindow::OnGroupSelectionChanged() {
  // Set by RemoveSelectedCopies while the models change, so the selection signals of that change
  // do not refill the location list halfway.
  if (updatingLists_) return;
  const std::optional<int> row = SoleSelectedGroupRow();
  if (!row) {
    locationRows_->Clear();
  } else if (const std::size_t group = GroupOfRow(*row);
             locationRows_->GroupIndex() != static_cast<int>(group)) {
    // Filled only when the selected group differs from the one shown, so the location list keeps
    // its selection otherwise.
    locationRows_->Fill(engine_.Groups()[group], static_cast<int>(group));
  }
  UpdateGui();
}

// From the selection's ranges of whole rows rather than row by row: a selection may hold all
// of a hundred thousand groups.
std::optional<int> MainWindow::FirstSelectedGroupRow() const {
  std::optional<int> first;
  for (const QItemSelectionRange& range : parts_.groupList->selectionModel()->selection()) {
    if (!first || range.top() < *first) first = range.top();
  }
  return first;
}

// Only a selection of one range, one row high, counts: two ranges, or one range over rows 3 to 5,
// give nothing.
std::optional<int> MainWindow::SoleSelectedGroupRow() const {
  const QItemSelection selection = parts_.groupList->selectionModel()->selection();
  // The result is a list row; GroupOfRow turns it into an index position.
  if (selection.size() != 1 || selection.front().height() != 1) return std::nullopt;
  return selection.front().top();
}

// Turns a row of the group list into the position of its group in the index, through the model's
// ItemAt.
std::size_t MainWindow::GroupOfRow(int row) const {
  return static_cast<std::size_t>(groupRows_->ItemAt(row));
}

// Location numbers within the shown group, in top-down row order, through the model's LocationAt.
std::vector<int> MainWindow::SelectedLocations() const {
  std::vector<int> locations;
  for (const int row : SelectedRows(*parts_.locationList)) {
    locations.push_back(static_cast<int>(locationRows_->LocationAt(row)));
  }
  return locations;
}

// Without a column to sort by, the models give back the found order.
void MainWindow::ShowFoundOrder() {
  for (QTableView* list :
       {parts_.groupList, parts_.locationList, parts_.folderSetList, parts_.folderList}) {
    list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  }
}

void MainWindow::UncheckSkipExeAndDll() {
  const QSignalBlocker quietExe(parts_.skipExeBox);
  const QSignalBlocker quietDll(parts_.skipDllBox);
  parts_.skipExeBox->setChecked(false);
  parts_.skipDllBox->setChecked(false);
}

void MainWindow::UncheckExeOnly() {
  const QSignalBlocker quiet(parts_.exeOnlyBox);
  parts_.exeOnlyBox->setChecked(false);
}

// The store counters are read straight from the engine at each update.
void MainWindow::ShowProgress(int filesScanned, int filesFound) {
  parts_.filesScannedItem->SetCaption(FilesScannedCaption() + u' ' + QString::number(filesScanned));
  parts_.filesFoundItem->SetCaption(FilesFoundCaption() + u' ' + QString::number(filesFound));
  ShowStoreUse();
}

void MainWindow::ShowStoreUse() {
  parts_.dataReadItem->SetCaption(DataReadCaption() + u' ' + SizeText(engine_.BytesRead()));
  parts_.printsReusedItem->SetCaption(PrintsReusedCaption() + u' ' +
                                      QString::number(engine_.PrintsReused()));
  parts_.filesReadItem->SetCaption(FilesReadCaption() + u' ' +
                                   QString::number(engine_.FilesRead()));
}

// With a warning, the item shows a warning picture, and a click shows the text again. Without one,
// it shows the information picture and the usual hint, and has no click.
void MainWindow::ShowStoreWarning() {
  GroupBarItem* reused = parts_.printsReusedItem;
  const bool failed = !storeWarning_.isEmpty();
  reused->SetImage(ItemIcon(failed ? ItemPicture::Warning : ItemPicture::Information));
  reused->setToolTip(failed ? storeWarning_ + u'\n' + tr("Click to read it again.")
                            : PrintsReusedHint());
  reused->OnClick(failed ? std::function<void()>([this] { ShowWarning(this, storeWarning_); })
                         : std::function<void()>());
}

void MainWindow::NoteStoreWarning(const QString& warning) {
  // Only the first warning of a run is kept; a warning that arrives outside a run is ignored.
  if (!scanning_ || !storeWarning_.isEmpty()) return;
  storeWarning_ = warning;
  ShowStoreWarning();
}

void MainWindow::ForgetRememberedPrints() {
  if (scanning_ || !PrintStore::Available()) return;
  QMessageBox question(QMessageBox::Question, tr("Forget Prints"),
                       tr("Forget the prints of all the files read by earlier scans?\n"
                          "The next scan reads every file again."),
                       QMessageBox::Yes | QMessageBox::No, this);
  // No is the default, so pressing Enter forgets nothing.
  question.setDefaultButton(QMessageBox::No);
  if (question.exec() != QMessageBox::Yes) return;
  QString warning;
  bool forgotten = false;
  {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Each reported line replaces the one before, so only the last reaches the warning.
    const std::unique_ptr<PrintStore> store = PrintStore::OpenDefault(
        [&warning](const std::string& line) { warning = DisplayText(line); });
    if (store) {
      store->ForgetAll();
      // A failed ForgetAll counts as forgotten only while the store is still usable.
      forgotten = store->Usable();
    }
    QGuiApplication::restoreOverrideCursor();
  }
  // A store made anew holds nothing either: only a store given up is worth a word.
  if (!forgotten) {
    const QString failure = tr("The remembered prints could not be forgotten.");
    ShowWarning(this, warning.isEmpty() ? failure : failure + u'\n' + warning);
  }
}

// Order matters: the models let go of the index before BeginRun empties it, and the controls are
// disabled before the worker starts.
void MainWindow::StartScanning() {
  if (IndexBusy()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  scanning_ = true;
  // The views let go of the index before the run empties it.
  locationRows_->Clear();
  // The location list is cleared before the group list, as in every other place that lets go of
  // the index.
  groupRows_->Clear();
  ClearFolderLists();
  folderSets_.clear();
  // Not stale: the run's sets arrive when it ends, through TakeFolderSets.
  folderSetsStale_ = false;
  ShowFoundOrder();
  engine_.BeginRun();
  storeWarning_.clear();
  ShowStoreWarning();
  ShowProgress(0, 0);
  ShowUnread();
  UpdateGui();
  // Roots and options are read from the controls now; the controls stay disabled while the run
  // goes on.
  scan_.Start(SelectedScanRoots(), ScanOptionsFromBoxes(), parts_.rememberPrintsBox->isChecked());
}

// This only asks the engine to stop; scanning_ and the controls change once ScanFinished runs.
void MainWindow::StopScanning() { engine_.StopScanning(); }

void MainWindow::ScanFinished() {
  // Waits first, so the worker is done with the index before the models read it.
  scan_.Wait();
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  ShowUnread();
  FillList();
  // The sets found on the worker during the run.
  folderSets_ = scan_.TakeFolderSets();
  FillFolderLists();
  // scanning_ is cleared only after the lists are filled, so UpdateGui sees the finished state.
  scanning_ = false;
  UpdateGui();
  QGuiApplication::restoreOverrideCursor();
  emit RunEnded();
}

// A run with nothing unread shows an empty item with no picture, no hint and no click.
void MainWindow::ShowUnread() {
  const UnreadSummary unread = engine_.Unread();
  GroupBarItem* note = parts_.notReadItem;
  note->SetCaption(UnreadCaption(unread));
  note->SetImage(unread.Any() ? ItemIcon(ItemPicture::Warning) : QIcon());
  note->setToolTip(unread.Any() ? UnreadText(unread) + u'\n' + tr("Click to see which.")
                                : QString());
  note->OnClick(unread.Any() ? std::function<void()>([this] { ShowUnreadDetails(); })
                             : std::function<void()>());
}

void MainWindow::ShowUnreadDetails() {
  // During a run, the unread summary is still changing, so no details are shown.
  if (scanning_) return;
  ShowWarning(this, UnreadDetailsText(engine_.Unread()));
}

void MainWindow::FillList() {
  locationRows_->Clear();
  // The names of one group's copies may differ only under the any-name rule.
  locationRows_->ShowFullPaths(engine_.Groups().AnyName());
  // The group list is filled last, once the location list is empty and set to the right form.
  groupRows_->Fill(engine_.Groups());
}

// The location list holds copies only while one group is selected, so a location selected there
// is a copy of that group.
void MainWindow::ShowContent() {
  const std::optional<int> row = FirstSelectedGroupRow();
  if (IndexBusy() || !row) return;
  const std::vector<int> locations = SelectedLocations();
  const DuplicateGroup* group = locationRows_->Group();
  // With one copy selected, that copy opens. Otherwise the first copy of the topmost selected
  // group opens.
  if (locations.size() == 1 && group != nullptr) {
    OpenInContentWindow(group->FullPath(static_cast<std::size_t>(locations.front())));
    return;
  }
  // Copy 0 of the group, so Show Content always has a file to open while a group is selected.
  OpenInContentWindow(engine_.Groups()[GroupOfRow(*row)].FullPath(0));
}

void MainWindow::OpenInContentWindow(const std::string& path) {
  // A modal window, closed and freed when this function returns.
  FileContentWindow window(this);
  if (const std::optional<QString> error = window.OpenFile(path)) {
    ShowErrorReport(this, *error);
    return;
  }
  window.exec();
}

void MainWindow::ShowCopyContent(int row) {
  const DuplicateGroup* group = locationRows_->Group();
  if (IndexBusy() || group == nullptr || row < 0 || row >= locationRows_->rowCount()) return;
  OpenInContentWindow(group->FullPath(locationRows_->LocationAt(row)));
}

void MainWindow::OpenContainingFolder(int row) {
  const DuplicateGroup* group = locationRows_->Group();
  if (IndexBusy() || group == nullptr || row < 0 || row >= locationRows_->rowCount()) return;
  const std::size_t location = locationRows_->LocationAt(row);
  // The folder is given by group and location, not by path text, so FolderUrl builds the URL.
  const QUrl folder = FolderUrl(*group, static_cast<int>(location));
  if (!setup_.openFolder(folder)) {
    ShowErrorReport(
        this,
        tr("The folder \"%1\" could not be opened").arg(DisplayText(group->Folder(location))));
  }
}

// As lines of text, and as file URLs that a file manager can paste.
void MainWindow::CopySelectedPaths() {
  const DuplicateGroup* group = locationRows_->Group();
  const std::vector<int> locations = SelectedLocations();
  if (IndexBusy() || group == nullptr || locations.empty()) return;
  auto copies = std::make_unique<QMimeData>();
  copies->setText(CopyPathLines(*group, locations));
  copies->setData(QStringLiteral("text/uri-list"), CopyUriList(*group, locations));
  QGuiApplication::clipboard()->setMimeData(copies.release());  // the clipboard owns it
}

// Saves the folder sets or the groups, whichever view is shown. The same checks run again after
// the file dialog.
void MainWindow::SaveList() {
  if (foldersShown_) {
    if (IndexBusy() || folderSets_.empty()) return;
    const std::optional<ListFile> file = setup_.chooseListFile(this);
    // The dialog ran the event loop, so the sets may have been freed or a worker may hold the
    // index.
    if (!file || IndexBusy() || folderSets_.empty()) return;
    if (const std::optional<QString> reason = SaveFolderSets(folderSets_, *file)) {
      ShowErrorReport(this,
                      tr("The list could not be saved to \"%1\": %2").arg(file->path, *reason));
    }
    return;
  }
  if (IndexBusy() || groupRows_->rowCount() == 0) return;
  const std::optional<ListFile> file = setup_.chooseListFile(this);
  // The dialog ran the event loop: the desktop session's end may have freed the groups.
  if (!file || IndexBusy() || groupRows_->rowCount() == 0) return;
  if (const std::optional<QString> reason = SaveGroups(engine_.Groups(), *file)) {
    ShowErrorReport(this, tr("The list could not be saved to \"%1\": %2").arg(file->path, *reason));
  }
}

void MainWindow::DeleteSelectedCopies() {
  // In the Folders view, Delete works on folders, through the same path as the menu's clean-ups.
  if (foldersShown_) {
    CleanUpSelectedFolders(CleanupAction::Delete);
    return;
  }
  RemoveSelectedCopies(RemovalAction::Delete);
}

void MainWindow::CleanUpSelectedFolders(CleanupAction action) {
  const FolderCopySet* set = folderRows_->Set();
  if (IndexBusy() || !foldersShown_ || set == nullptr) return;
  // chosen marks folders by their place in the set, through ItemAt, whatever order the list is
  // sorted in.
  std::vector<bool> chosen(set->folders.size(), false);
  for (const int row : SelectedRows(*parts_.folderList)) {
    chosen[static_cast<std::size_t>(folderRows_->ItemAt(row))] = true;
  }
  // The kept folder is the first unselected one in set order. With folders 0 to 3 and rows for 0
  // and 2 selected, folder 1 stays.
  const auto kept = std::find(chosen.begin(), chosen.end(), false);
  // Nothing happens unless some folders are selected and some are not.
  if (kept == chosen.end() || std::find(chosen.begin(), chosen.end(), true) == chosen.end()) {
    return;
  }
  // The folder that stays first, then those that go: the plan acts only on these. A folder that
  // Clean Up never touches is not touched here either.
  std::vector<std::string> protectedFolders = setup_.recallProtectedFolders();
  // The protected folders from the last Clean Up dialog. The same list goes to the worker, so both
  // apply the same rule.
  const ProtectedFolders protection(protectedFolders);
  // toClean starts with the kept folder and carries the set's sameNames over.
  FolderCopySet toClean{.folders = {set->folders[static_cast<std::size_t>(kept - chosen.begin())]},
                        .sameNames = set->sameNames};
  QStringList held;
  for (std::size_t folder = 0; folder < chosen.size(); ++folder) {
    if (!chosen[folder]) continue;
    // A selected folder inside a protected folder is left out of the plan and listed in the
    // warning instead.
    if (protection.Hold(set->folders[folder].path)) {
      held << DisplayText(set->folders[folder].path);
    } else {
      toClean.folders.push_back(set->folders[folder]);
    }
  }
  const QString heldText =
      tr("These folders lie in a folder never touched (\"Never touch copies in:\" of Clean Up) "
         "and are left alone:") +
      u'\n' + held.join(u'\n');
  // Fewer than two means every selected folder was held, leaving only the kept one. The warning
  // then lists the held folders and nothing runs.
  if (toClean.folders.size() < 2) {
    ShowWarning(this, heldText);
    return;
  }
  const QString keptPath = DisplayText(toClean.folders.front().path);
  QString question = SelectedFoldersQuestion(action, keptPath);
  if (!held.isEmpty()) question += QStringLiteral("\n\n") + heldText;
  if (action == CleanupAction::Delete) {
    const DeleteAnswer answer =
        AskDeleteOrShare(this, question, SelectedFoldersShareHint(keptPath));
    if (answer == DeleteAnswer::No) return;
    // The share-blocks answer turns the deletion into ShareSpace on the same folders.
    if (answer == DeleteAnswer::ShareBlocks) action = CleanupAction::ShareSpace;
  } else if (!AskToConfirm(this, question)) {
    return;
  }
  // The question ran the event loop: the lists must still show what was chosen.
  if (IndexBusy() || !foldersShown_ || folderRows_->Set() != set) return;
  // One set, with keep index 0: the kept folder placed first above.
  StartFolderCleanup({std::move(toClean)}, {std::size_t{0}}, action, std::move(protectedFolders));
}

void MainWindow::MoveSelectedCopiesToTrash() { RemoveSelectedCopies(RemovalAction::MoveToTrash); }

void MainWindow::RemoveSelectedCopies(RemovalAction action) {
  const std::optional<int> groupRow = SoleSelectedGroupRow();
  // The location rows must be the copies of the group the deletion works on.
  if (IndexBusy() || !groupRow ||
      locationRows_->GroupIndex() != static_cast<int>(GroupOfRow(*groupRow))) {
    return;
  }
  // Computed again after the check, while the list still shows the same group.
  const std::size_t groupIndex = GroupOfRow(*groupRow);
  std::vector<std::size_t> chosen;
  for (const int location : SelectedLocations()) {
    chosen.push_back(static_cast<std::size_t>(location));
  }
  if (chosen.empty()) return;
  DuplicateIndex& groups = engine_.Groups();

  // With every copy chosen the removal refuses at once, so there is nothing to confirm.
  const bool everyCopyChosen = chosen.size() == groups[groupIndex].LocationCount();
  // Without a question, the answer stays Delete. For every-copy-chosen, RemoveCopies then refuses
  // and ShowRemovalOutcome says why.
  DeleteAnswer answer = DeleteAnswer::Delete;
  if (!everyCopyChosen) {
    if (action == RemovalAction::Delete) {
      answer = AskDeleteOrShare(this);
    } else if (!ConfirmRemoval(this, action)) {
      answer = DeleteAnswer::No;
    }
  }
  if (answer == DeleteAnswer::No) return;
  // The question ran the event loop: the lists must still show what was chosen (the desktop
  // session's end, for one, may have freed the groups meanwhile).
  if (IndexBusy() || SoleSelectedGroupRow() != groupRow ||
      locationRows_->GroupIndex() != static_cast<int>(groupIndex)) {
    return;
  }
  // Sharing blocks goes to the clean-up worker instead of removing copies here.
  if (answer == DeleteAnswer::ShareBlocks) {
    ShareSelectedCopies(groupIndex, std::move(chosen));
    return;
  }

  // The hooks run inside RemoveCopies when the group is dropped. Before the drop, the location
  // list lets go and the row removal begins; after it, the removal ends.
  GroupDropHooks dropHooks;
  dropHooks.aboutToDrop = [&](std::size_t) {
    updatingLists_ = true;
    locationRows_->Clear();
    groupRows_->BeginDropGroup(static_cast<int>(groupIndex));
  };
  dropHooks.dropped = [&] { groupRows_->EndDropGroup(); };
  // A Trash is created only for MoveToTrash.
  const RemovalResult result = [&] {
    if (action == RemovalAction::Delete) return RemoveCopies(groups, groupIndex, chosen, dropHooks);
    platform::Trash trash;
    return RemoveCopies(groups, groupIndex, chosen, trash, dropHooks);
  }();
  // Nothing runs the event loop until the views hear of the change.
  if (result.outcome != RemovalOutcome::Refused) {
    updatingLists_ = true;
    locationRows_->Clear();
    // The group stayed, so its copy list and row are redrawn with the copies left.
    if (result.outcome != RemovalOutcome::Dropped) {
      locationRows_->Fill(groups[groupIndex], static_cast<int>(groupIndex));
      groupRows_->RowChanged(*groupRow);
    }
    // The flag is reset before OnGroupSelectionChanged, which rebuilds the location list from the
    // selection as it now stands.
    updatingLists_ = false;
    OnGroupSelectionChanged();
    // The sets were derived from groups that have now changed.
    MarkFolderSetsStale();
  }
  // The counters follow the changed groups even when the removal was refused.
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  ShowRemovalOutcome(result, action);
}

void MainWindow::CleanUpGroups() {
  if (foldersShown_) {
    CleanUpFolderSets();
    return;
  }
  // In the Files view, a clean-up needs at least one group.
  if (IndexBusy() || groupRows_->rowCount() == 0) return;
  const std::vector<std::string> protectedFolders = setup_.recallProtectedFolders();
  // The dialog builds the plan from the groups; the protected folders are stored only when it is
  // accepted.
  CleanupDialog dialog(engine_.Groups(), setup_.chooseFolder, protectedFolders, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Only a clean-up that goes ahead stores the folders: Cancel leaves them as they were.
  if (dialog.ProtectedFolderPaths() != protectedFolders) {
    setup_.keepProtectedFolders(dialog.ProtectedFolderPaths());
  }
  // The dialog ran the event loop: the session's end, for one, may have freed the groups.
  if (IndexBusy() || groupRows_->rowCount() == 0) return;
  StartCleanup(dialog.Plan(), dialog.Action());
}

void MainWindow::CleanUpFolderSets() {
  // The same dialog in its folder form, built from the sets as well as the groups.
  if (IndexBusy() || folderSets_.empty()) return;
  const std::vector<std::string> protectedFolders = setup_.recallProtectedFolders();
  CleanupDialog dialog(engine_.Groups(), folderSets_, setup_.chooseFolder, protectedFolders, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (dialog.ProtectedFolderPaths() != protectedFolders) {
    setup_.keepProtectedFolders(dialog.ProtectedFolderPaths());
  }
  // The dialog ran the event loop: the session's end, for one, may have freed the sets.
  if (IndexBusy() || !foldersShown_ || folderSets_.empty()) return;
  // The dialog's chosen sets and kept folders are moved into the worker's call.
  FolderCleanupChoice choice = dialog.FolderChoice();
  StartFolderCleanup(std::move(choice.sets), std::move(choice.keeps), dialog.Action(),
                     dialog.ProtectedFolderPaths());
}

void MainWindow::StartFolderCleanup(std::vector<FolderCopySet> sets, FolderKeeps keeps,
                                    CleanupAction action,
                                    std::vector<std::string> protectedFolders) {
  // Called before the worker starts, so the views have let go of the index.
  PrepareCleanup(action, true);
  // As after a run: a stopped run's folders are not all walked, so no sets come from them.
  const ScannedFolders* scanned = engine_.StopRequested() ? nullptr : &engine_.Folders();
  cleanup_.StartFolders(engine_.Groups(), std::move(sets), std::move(keeps), action,
                        std::move(protectedFolders), scanned);
}

void MainWindow::ShareSelectedCopies(std::size_t groupIndex, std::vector<std::size_t> chosen) {
  // Sorted so that binary_search works.
  std::sort(chosen.begin(), chosen.end());
  // The kept copy is the lowest location not chosen. With chosen {0, 1, 3}, 0 and 1 are skipped
  // and kept is 2. Callers reach here only when not every copy was chosen, so kept stays below the
  // copy count.
  std::size_t kept = 0;
  while (std::binary_search(chosen.begin(), chosen.end(), kept)) ++kept;
  CleanupPlan plan;
  plan.groups.push_back({groupIndex, kept, std::move(chosen)});
  StartCleanup(std::move(plan), CleanupAction::ShareSpace);
}

void MainWindow::StartCleanup(CleanupPlan plan, CleanupAction action) {
  PrepareCleanup(action, false);
  // cleanupAction_ was just set to action by PrepareCleanup.
  cleanup_.Start(engine_.Groups(), std::move(plan), cleanupAction_);
}

void MainWindow::PrepareCleanup(CleanupAction action, bool folders) {
  // Marks the window busy, clears the views and disables the controls. It then opens a progress
  // window wired both ways: Cancel there cancels the worker, and the worker's progress shows
  // there.
  cleaningUp_ = true;
  cleaningFolders_ = folders;
  cleanupAction_ = action;
  // The views let go of the index while the worker changes it.
  locationRows_->Clear();
  groupRows_->Clear();
  ClearFolderLists();
  UpdateGui();
  // A new window for each clean-up. CleanupFinished resets the pointer, which destroys the window
  // and its connections.
  cleanupProgress_ = std::make_unique<CleanupProgressWindow>(this);
  connect(cleanupProgress_.get(), &CleanupProgressWindow::CancelRequested, &cleanup_,
          &BackgroundCleanup::Cancel);
  connect(&cleanup_, &BackgroundCleanup::Progress, cleanupProgress_.get(),
          &CleanupProgressWindow::ShowProgress);
}

void MainWindow::CleanupFinished() {
  // Waits before anything reads the index or the worker's results.
  cleanup_.Wait();
  cleanupProgress_.reset();
  FillList();
  cleaningUp_ = false;
  // A folder clean-up brings sets found anew; a clean-up of groups leaves the sets stale until the
  // Folders view is next shown.
  if (cleaningFolders_) {
    // Found again on the worker, from what the clean-up left.
    folderSets_ = cleanup_.TakeFolderSets();
    folderSetsStale_ = false;
    FillFolderLists();
  } else {
    MarkFolderSetsStale();
  }
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  UpdateGui();
  // Emitted before the modal report, so listeners hear of the end first.
  emit CleanupEnded();
  if (cleaningFolders_) {
    ShowFolderCleanupReport(this, cleanupAction_, cleanup_.FolderResult());
  } else {
    ShowCleanupReport(this, cleanupAction_, cleanup_.Result());
  }
}

void MainWindow::ShowRemovalOutcome(const RemovalResult& result, RemovalAction action) {
  // A refusal removed nothing, so it gets its own text; otherwise only copies that could not be
  // removed are reported.
  if (result.outcome == RemovalOutcome::Refused) {
    ShowWarning(this, RefusalText(result.refusal, action));
  } else if (!result.notDeleted.empty()) {
    ShowWarning(this, action == RemovalAction::MoveToTrash ? NotTrashedText(result.notDeleted)
                                                           : NotDeletedText(result.notDeleted));
  }
}

bool MainWindow::PrepareToClose() {
  // A clean-up is stopped from its progress window, as a run is by "Stop Scanning".
  if (IndexBusy() || reminderShown_) return false;
  // Groups are freed before the reminder's modal loop. If the close then does not happen, the
  // window stays usable with no groups.
  FreeGroups();
  ShowReminder();
  return true;
}

// The views let go of the index before it goes; the window stays usable with no groups.
void MainWindow::FreeGroups() {
  locationRows_->Clear();
  groupRows_->Clear();
  ClearFolderLists();
  folderSets_.clear();
  folderSetsStale_ = false;
  // The models were cleared above, so no view reads the groups as they go.
  engine_.Groups().FreeGroups();
  UpdateGui();
}

void MainWindow::ShowReminder() {
  // Set while the reminder's loop runs, so PrepareToClose refuses a second close, such as from the
  // session's end, until the first is done.
  reminderShown_ = true;
  DonationReminder reminder(this);
  reminder.exec();
  reminderShown_ = false;
}

// Should the session be called off after the close was agreed, the window stays as the freeing
// left it: usable, with no groups.
void MainWindow::AnswerSessionEnd(QSessionManager& manager) {
  // When no interaction is allowed, no question may be asked, and the session goes ahead without a
  // reply.
  if (!manager.allowsInteraction()) return;
  // A busy index or an open reminder cancels the session's end.
  if (!PrepareToClose()) manager.cancel();
  // release ends this window's turn at interacting with the user.
  manager.release();
}

ScanOptions MainWindow::ScanOptionsFromBoxes() const {
  // includeEmpty counts only with any-name checked; otherwise it is false whatever was stored.
  return {
      .skipHidden = parts_.skipHiddenBox->isChecked(),
      .skipSystem = parts_.skipSystemBox->isChecked(),
      .skipExe = parts_.skipExeBox->isChecked(),
      .skipDll = parts_.skipDllBox->isChecked(),
      .exeOnly = parts_.exeOnlyBox->isChecked(),
      .dotFiles = parts_.dotFilesBox->isChecked(),
      .anyName = parts_.anyNameBox->isChecked(),
      .includeEmpty = parts_.anyNameBox->isChecked() && includeEmpty_,
  };
}

std::vector<std::string> MainWindow::SelectedScanRoots() const {
  std::vector<std::string> roots;
  for (int line = 0; line < parts_.driveList->count(); ++line) {
    if (parts_.driveList->item(line)->isSelected()) {
      // The list line's position is the index into roots_.
      roots.push_back(roots_.ScanRootAt(static_cast<std::size_t>(line)));
    }
  }
  return roots;
}

void MainWindow::FitFirstColumns() {
  QTableView& groups = *parts_.groupList;
  QTableView& locations = *parts_.locationList;
  // One scroll bar width, taken from the group list, serves all four lists.
  const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &groups);
  FitFirstColumn(groups, *groups.horizontalHeader(), scrollBarWidth);
  FitFirstColumn(locations, *locations.horizontalHeader(), scrollBarWidth);
  for (QTableView* list : {parts_.folderSetList, parts_.folderList}) {
    FitFirstColumn(*list, *list->horizontalHeader(), scrollBarWidth);
  }
}

void MainWindow::ApplyMinimumSize() {
  // setMinimumSize applies to the client, so the frame is taken off the minimum frame size.
  // expandedTo keeps the result from going negative.
  setMinimumSize((kMinimumFrameSize - frameExtent_).expandedTo(QSize(0, 0)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The first columns take up the new width.
  FitFirstColumns();
}

// The frame is known only once the window manager has framed the window, which it reports with
// a move; the smallest size is for the window with its frame. Until then, and on platforms that
// draw no frame, the designed frame is assumed.
void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The frame's extent is the framed size minus the client size.
  const QSize extent = frameGeometry().size() - size();
  // The size changes only when visible and the frame is nonzero and new; a null extent keeps the
  // assumed frame.
  if (isVisible() && !extent.isNull() && extent != frameExtent_) {
    frameExtent_ = extent;
    ApplyMinimumSize();
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitFirstColumns();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A refusal from PrepareToClose keeps the window open, as while a worker runs.
  if (PrepareToClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace corvane
