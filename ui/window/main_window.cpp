/*
 * Builds the main window's widgets, drives a background scan and a clean-up controller over the
 * shared duplicate index, and keeps every control in step with what is going on. The constructor
 * builds the title band, the result area (strips, the two result views, the view switch) and the
 * command bar, then connects the workers, places the window and restores what was remembered.
 * Strip and bar commands go to the shown view. While IndexBusy holds, new runs and view switches
 * are refused; before a worker touches the index the views Forget or LetGo, and afterwards
 * ShowResults refills them. UpdateGui recomputes the enabled states after each change.
 */
#include "ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSessionManager>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

#include "engine/store/print_store.h"
#include "ui/cleanup/removal_report.h"
#include "ui/files/files_view.h"
#include "ui/folders/folders_view.h"
#include "ui/widgets/display_text.h"
#include "ui/widgets/error_report.h"
#include "ui/widgets/gradient_panel.h"
#include "ui/widgets/group_bar.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/report_list.h"
#include "ui/window/control_states.h"
#include "ui/window/donation_reminder.h"
#include "ui/window/drive_lines.h"
#include "ui/window/drive_list.h"
#include "ui/window/forget_prints.h"
#include "ui/window/hint_timing.h"
#include "ui/window/scan_option_rows.h"
#include "ui/window/strip_buttons.h"
#include "ui/window/unread_note.h"
#include "ui/window/window_placement.h"

namespace corvane {

namespace {

// Fixed pixel sizes of the title band, the command bar and the two strips; in the layouts, only
// the upper lists stretch to take what is left.
constexpr int kTitleBandHeight = 65;
constexpr int kCommandBarWidth = 183;
constexpr int kLocationStripHeight = 30;
constexpr int kGroupStripHeight = 29;
// The view switch, to the right of the group strip's buttons.
constexpr int kViewSwitchLeft = 270;
// Until the window manager has framed the window, assume the designed frame around the client.
constexpr QSize kAssumedFrameExtent =
    MainWindow::kMinimumFrameSize - MainWindow::kDesignedClientSize;

// End colours of the horizontal gradients, which all start from white.
const QColor kTitleBandStop(204, 224, 255);
const QColor kStripStop(230, 242, 255);

// These captions are reused by ShowProgress and ShowStoreUse, which append a space and the value,
// for example "Files Scanned: 42".
QString FilesScannedCaption() { return MainWindow::tr("Files Scanned:"); }
QString FilesFoundCaption() { return MainWindow::tr("Files Found:"); }
QString PrintsReusedCaption() { return MainWindow::tr("Prints Reused:"); }
QString FilesReadCaption() { return MainWindow::tr("Files Read:"); }
QString DataReadCaption() { return MainWindow::tr("Data Read:"); }
QString PrintsReusedHint() {
  return MainWindow::tr(
      "Number of files whose prints were remembered from an earlier scan\n"
      "and which were not read again.");
}

// Looks up a version entry by key through the setup and converts it from std::string.
QString VersionValue(const MainWindowSetup& setup, std::string_view key) {
  return QString::fromStdString(setup.version(key));
}

}  // namespace

MainWindow::MainWindow(MainWindowSetup setup, QWidget* parent)
    : QWidget(parent),
      setup_(WithDesktopDefaults(std::move(setup), addFolderStart_, saveListStart_)) {
  // Both choosers first open in the home folder and later move to where the user last was.
  addFolderStart_ = QDir::homePath();
  saveListStart_ = QDir::homePath();
  setObjectName(QStringLiteral("MainWindow"));
  setFont(ArialOfPixelSize(12));
  resize(kDesignedClientSize);

  // A column with the title band on top, over a row that holds the stretching result area and the
  // fixed-width command bar.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Each Build step creates the parts_ pointers that the addWidget call after it needs.
  BuildTitleBand();
  column->addWidget(parts_.titleBand);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  BuildResultArea();
  BuildCommandBar();
  row->addWidget(parts_.resultArea, 1);
  row->addWidget(parts_.commandBar);
  column->addLayout(row, 1);

  connect(&scan_, &BackgroundScan::Progress, this, &MainWindow::ShowProgress);
  connect(&scan_, &BackgroundScan::StoreWarning, this, &MainWindow::NoteStoreWarning);
  connect(&scan_, &BackgroundScan::Finished, this, &MainWindow::ScanFinished);
  connect(&cleanup_, &CleanupController::Starting, this, &MainWindow::CleanupStarting);
  connect(&cleanup_, &CleanupController::Ended, this, &MainWindow::CleanupFinished);
  // Only a QGuiApplication emits commitDataRequest; without one, the ending of a session is not
  // answered here.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this, &MainWindow::AnswerSessionEnd);
  }

  // Placing comes before RestoreWindowMemory, so a remembered geometry overrides the computed
  // place.
  PlaceOnScreen();
  ShowVersion();
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ApplyHintTiming(*application);
  }
  // The drive list is filled before the memory is restored, because SelectPaths can only select
  // lines that are already there.
  driveLines_->Fill();
  RestoreWindowMemory();
  setup_.watchMounts(this, [this] { FollowMounts(); });
  // The last step: every part exists and shown_ is set by now, which UpdateGui needs.
  UpdateGui();
}

// A run still going is stopped and joined, and the wait cursor pushed by StartScanning is popped
// so the override cursor stack balances.
MainWindow::~MainWindow() {
  if (scanning_) {
    engine_.StopScanning();
    scan_.Wait();
    QGuiApplication::restoreOverrideCursor();
  }
  // The clean-up worker is cancelled and joined whether or not it is running.
  cleanup_.Worker().Cancel();
  cleanup_.Worker().Wait();
  // The views must not read the index once it is gone.
  for (ResultView* view : Views()) view->LetGo();
}

// The real frame is unknown until moveEvent reports it, so the assumed one is used here: 770 − 754
// = 16 pixels wide and 590 − 554 = 36 pixels high. PlaceInWorkArea is given the outer size, which
// is the client size plus that frame.
void MainWindow::PlaceOnScreen() {
  frameExtent_ = kAssumedFrameExtent;
  ApplyMinimumSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the window keeps its default position.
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
  // The label sits in no layout, so it is sized to its new text here.
  parts_.titleLabel->adjustSize();
}

// The band's children are placed by absolute coordinates: the 58-pixel-wide picture at (4, 2) and
// the label to its right at (80, 18).
void MainWindow::BuildTitleBand() {
  parts_.titleBand =
      new GradientPanel(Qt::white, kTitleBandStop, GradientPanel::Direction::Horizontal, this);
  parts_.titleBand->setFixedHeight(kTitleBandHeight);
  parts_.titlePicture = new QLabel(parts_.titleBand);
  // Rendered at the window's device pixel ratio so that it stays sharp on high-density screens.
  parts_.titlePicture->setPixmap(
      RenderPicture(QStringLiteral("title.svg"), QSize(58, 60), devicePixelRatioF()));
  // A translucent background lets the band's gradient show through around the picture.
  parts_.titlePicture->setAttribute(Qt::WA_TranslucentBackground);
  parts_.titlePicture->adjustSize();
  parts_.titlePicture->move(4, 2);
  parts_.titleLabel = new QLabel(parts_.titleBand);
  parts_.titleLabel->setFont(ArialOfPixelSize(27, true));
  parts_.titleLabel->setForegroundRole(QPalette::WindowText);
  parts_.titleLabel->move(80, 18);
}

void MainWindow::BuildResultArea() {
  parts_.resultArea = new QWidget(this);
  // The order matters: BuildViews sets the strip buttons' hints and uses groupMenu, both made by
  // BuildStrips, and BuildViewSwitch reads the views and sits on groupStrip.
  BuildStrips();
  BuildViews();
  BuildViewSwitch();
  // The views' lists lie in the same places, shown one view at a time.
  auto* column = new QVBoxLayout(parts_.resultArea);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The note sits above the lists and stays hidden until a stopped run.
  parts_.stoppedNote = new QLabel(parts_.resultArea);
  parts_.stoppedNote->setFont(ArialOfPixelSize(12, true));
  parts_.stoppedNote->setContentsMargins(6, 3, 6, 3);
  parts_.stoppedNote->setWordWrap(true);  // never widens the window
  parts_.stoppedNote->hide();
  column->addWidget(parts_.stoppedNote);
  // Both views' lists are added to the same column, and SetShown keeps only one view's lists
  // visible. Only the upper lists get stretch, so the lower lists keep their natural height.
  for (const ResultView* view : Views()) column->addWidget(view->UpperList(), 1);
  column->addWidget(parts_.groupStrip);
  for (const ResultView* view : Views()) column->addWidget(view->LowerList());
  column->addWidget(parts_.locationStrip);
}

// The strips' buttons pass their commands to the view shown, which gives them their hints.
void MainWindow::BuildStrips() {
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
                                         QString(), parts_.groupStrip);
  // One button width plus a 4-pixel gap to the right of Show Content.
  parts_.cleanUpButton->move(kStripButtonPlace + QPoint(kStripButtonSize.width() + 4, 0));
  connect(parts_.cleanUpButton, &QToolButton::clicked, this, &MainWindow::CleanUp);

  parts_.locationStrip = new GradientPanel(Qt::white, kStripStop,
                                           GradientPanel::Direction::Horizontal, parts_.resultArea);
  parts_.locationStrip->setFixedHeight(kLocationStripHeight);
  parts_.deleteButton = MakeStripButton(tr("Delete Selected"), QStringLiteral("delete.svg"),
                                        QString(), parts_.locationStrip);
  connect(parts_.deleteButton, &QToolButton::clicked, this, &MainWindow::DeleteSelected);

  // The views ask for this menu through ListMenuRequested, and it pops up wherever they say.
  parts_.groupMenu = new QMenu(parts_.resultArea);
  parts_.saveListAction =
      parts_.groupMenu->addAction(tr("Save List..."), this, &MainWindow::SaveList);
}

void MainWindow::BuildViews() {
  // indexBusy is passed as a callable, so the views read the live state rather than a copy taken
  // now.
  const ResultViewFrame frame{
      .engine = engine_,
      .setup = setup_,
      .cleanup = cleanup_,
      .indexBusy = [this] { return IndexBusy(); },
      .window = this,
      .listArea = parts_.resultArea,
  };
  files_ = new FilesView(frame, this);
  folders_ = new FoldersView(frame, this);
  for (ResultView* view : Views()) {
    connect(view, &ResultView::SelectionChanged, this, &MainWindow::UpdateGui);
    // The view that changed the index is passed along, so that only the other views are refilled.
    connect(view, &ResultView::IndexChanged, this, [this, view] { FollowIndexChange(*view); });
    connect(view, &ResultView::ListMenuRequested, parts_.groupMenu,
            [this](const QPoint& place) { parts_.groupMenu->popup(place); });
    // Only the files view starts shown, matching the files button that BuildViewSwitch checks.
    view->SetShown(view == files_);
  }
  shown_ = files_;
  parts_.cleanUpButton->setToolTip(shown_->CleanUpHint());
  parts_.deleteButton->setToolTip(shown_->DeleteHint());
}

void MainWindow::BuildViewSwitch() {
  parts_.filesViewButton = MakeViewButton(files_->SwitchCaption(), files_->SwitchHint(),
                                          kViewSwitchLeft, parts_.groupStrip);
  parts_.foldersViewButton =
      MakeViewButton(folders_->SwitchCaption(), folders_->SwitchHint(),
                     kViewSwitchLeft + kViewButtonSize.width() + 4, parts_.groupStrip);
  parts_.filesViewButton->setChecked(true);
  connect(parts_.filesViewButton, &QToolButton::clicked, this, [this] { ShowView(*files_); });
  connect(parts_.foldersViewButton, &QToolButton::clicked, this, [this] { ShowView(*folders_); });
}

std::array<ResultView*, 2> MainWindow::Views() const { return {files_, folders_}; }

void MainWindow::ShowView(ResultView& view) {
  // The switch stays where it was while a worker holds the index.
  if (!IndexBusy()) shown_ = &view;
  // Both checks are set again even when the switch is refused, so that they always match shown_,
  // even after a click that was turned down.
  parts_.filesViewButton->setChecked(shown_ == files_);
  parts_.foldersViewButton->setChecked(shown_ == folders_);
  if (IndexBusy()) return;
  // The other view is hidden before the new one is shown, so their lists never share the column at
  // once.
  for (ResultView* each : Views()) {
    if (each != shown_) each->SetShown(false);
  }
  shown_->SetShown(true);
  parts_.cleanUpButton->setToolTip(shown_->CleanUpHint());
  parts_.deleteButton->setToolTip(shown_->DeleteHint());
  // The note's text belongs to each view, and the column widths are refitted once the new lists
  // are visible.
  ShowStoppedNote();
  FitFirstColumns();
  UpdateGui();
}

void MainWindow::ShowStoppedNote() {
  // The text is set even while the note is hidden, so it is already right if stopped_ is set.
  parts_.stoppedNote->setText(shown_->StoppedNote());
  parts_.stoppedNote->setVisible(stopped_);
}

void MainWindow::FollowMounts() {
  driveLines_->FollowVolumes();
  UpdateGui();
}

void MainWindow::RestoreWindowMemory() {
  const WindowMemory memory = setup_.recallWindow();
  // With an empty geometry, as on a first start, the place chosen by PlaceOnScreen stays.
  if (!memory.geometry.isEmpty()) restoreGeometry(memory.geometry);
  if (!memory.selected.empty()) driveLines_->SelectPaths(memory.selected);
}

void MainWindow::KeepWindowMemory() {
  // Called only once closeEvent has agreed to the close.
  setup_.keepWindow({.geometry = saveGeometry(), .selected = driveLines_->SelectedPaths()});
}

// These four commands only forward to whichever view is shown.
void MainWindow::ShowContent() { shown_->ShowContent(); }

void MainWindow::DeleteSelected() { shown_->DeleteSelected(); }

void MainWindow::CleanUp() { shown_->CleanUp(); }

void MainWindow::SaveList() { shown_->SaveList(); }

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
  // The groups stack in the order they are added: drives, scanner, options, misc.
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

  auto* list = new DriveList(group);
  parts_.driveList = list;
  // Created here so that driveLines_ exists before the constructor calls Fill and
  // RestoreWindowMemory.
  driveLines_ = std::make_unique<DriveLines>(*list, setup_);
  list->setGeometry(8, 45, 136, 78);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSortingEnabled(false);
  list->setToolTip({});
  connect(list, &QListWidget::itemSelectionChanged, this, &MainWindow::UpdateGui);
  connect(list, &DriveList::FoldersDropped, this, &MainWindow::AddFolders);
  connect(list, &DriveList::DeletePressed, this, &MainWindow::RemoveSelectedFolders);

  // With ActionsContextMenu, the two actions added below form the list's right-click menu.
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
  // Left blank here; ShowUnread fills in its caption, icon, hint and click.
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
  parts_.optionsGroup = parts_.commandBar->AddGroup(
      tr("Scanner Options"), 127 + kOptionRowHeight * kAddedOptionRows, false);
  // ScanOptionRows fills in the option boxes in parts_, which derives from ScanOptionBoxes;
  // UpdateGui enables them later.
  optionRows_ = std::make_unique<ScanOptionRows>(*parts_.optionsGroup, parts_, setup_);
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
  // Exit goes through close(), so it passes through closeEvent and PrepareToClose as the window's
  // close button does.
  parts_.exitItem->OnClick([this] { close(); });
}

void MainWindow::AddFolder() {
  if (scanning_) return;
  const std::string path = setup_.chooseFolder(this);
  // An empty path means the chooser was cancelled.
  if (!path.empty()) AddFolders({path});
}

void MainWindow::AddFolders(const std::vector<std::string>& paths) {
  if (scanning_) return;
  const DriveLines::Added added = driveLines_->AddFolders(paths);
  // Controls are refreshed only when the selection changed; each refusal takes its own line in one
  // warning.
  if (added.selected) UpdateGui();
  if (!added.refusals.isEmpty()) ShowWarning(this, added.refusals.join(u'\n'));
}

void MainWindow::RemoveSelectedFolders() {
  // Reached from the context menu and from the list's Delete key; it does nothing during a run.
  if (!scanning_ && driveLines_->RemoveSelectedFolders()) UpdateGui();
}

void MainWindow::UpdateGui() {
  // The selection counts come from the shown view only.
  const ViewSelection selection = shown_->Selection();
  const ControlStates states = DecideControlStates({
      .scanning = scanning_,
      .selectedDrives = static_cast<int>(parts_.driveList->selectedItems().size()),
      .selectedLocations = selection.removable,
      .groupSelected = selection.contentAtHand,
      .groups = selection.rows,
      .cleaningUp = cleanup_.Running(),
  });
  parts_.selectAllItem->setEnabled(states.selectAllDrives);
  parts_.startItem->setEnabled(states.startScanning);
  parts_.stopItem->setEnabled(states.stopScanning);
  parts_.exitItem->setEnabled(states.exit);
  parts_.driveList->setEnabled(states.driveList);
  // Folders come and go only while the list itself may be used.
  parts_.addFolderItem->setEnabled(states.driveList);
  parts_.addFolderAction->setEnabled(states.driveList);
  // Remove is offered only while a folder line is selected; volume lines cannot be removed.
  parts_.removeFolderAction->setEnabled(states.driveList && driveLines_->FolderLineSelected());
  parts_.deleteButton->setEnabled(states.deleteSelected);
  // The shown view's own removal commands are enabled together with the Delete button.
  shown_->AllowRemoval(states.deleteSelected);
  parts_.showContentButton->setEnabled(states.showContent);
  parts_.cleanUpButton->setEnabled(states.cleanUp);
  parts_.saveListItem->setEnabled(states.saveList);
  parts_.saveListAction->setEnabled(states.saveList);
  // The view switch is disabled while busy, in addition to ShowView's own refusal.
  parts_.filesViewButton->setEnabled(!IndexBusy());
  parts_.foldersViewButton->setEnabled(!IndexBusy());
  for (QCheckBox* box :
       {parts_.skipHiddenBox, parts_.skipSystemBox, parts_.skipExeBox, parts_.skipDllBox,
        parts_.exeOnlyBox, parts_.anyNameBox, parts_.dotFilesBox}) {
    box->setEnabled(states.optionBoxes);
  }
  // A run writes to the store: it is neither switched nor emptied under it.
  const bool storeAtHand = PrintStore::Available() && !scanning_;
  // The remember box needs both the store and the other option boxes being enabled.
  parts_.rememberPrintsBox->setEnabled(storeAtHand && states.optionBoxes);
  parts_.forgetPrintsItem->setEnabled(storeAtHand);
}

void MainWindow::SelectAllDrives() {
  parts_.driveList->selectAll();
  UpdateGui();
}

void MainWindow::ShowProgress(int filesScanned, int filesFound) {
  parts_.filesScannedItem->SetCaption(FilesScannedCaption() + u' ' + QString::number(filesScanned));
  parts_.filesFoundItem->SetCaption(FilesFoundCaption() + u' ' + QString::number(filesFound));
  // Each progress report also refreshes the store and read counts straight from the engine.
  ShowStoreUse();
}

void MainWindow::ShowStoreUse() {
  parts_.dataReadItem->SetCaption(DataReadCaption() + u' ' + SizeText(engine_.BytesRead()));
  parts_.printsReusedItem->SetCaption(PrintsReusedCaption() + u' ' +
                                      QString::number(engine_.PrintsReused()));
  parts_.filesReadItem->SetCaption(FilesReadCaption() + u' ' +
                                   QString::number(engine_.FilesRead()));
}

void MainWindow::ShowStoreWarning() {
  GroupBarItem* reused = parts_.printsReusedItem;
  const bool failed = !storeWarning_.isEmpty();
  // With a warning, the row shows the warning icon, and its hint and click show the text again.
  // Without one, the information icon and hint return, and an empty function takes away the click.
  reused->SetImage(ItemIcon(failed ? ItemPicture::Warning : ItemPicture::Information));
  reused->setToolTip(failed ? storeWarning_ + u'\n' + tr("Click to read it again.")
                            : PrintsReusedHint());
  reused->OnClick(failed ? std::function<void()>([this] { ShowWarning(this, storeWarning_); })
                         : std::function<void()>());
}

void MainWindow::NoteStoreWarning(const QString& warning) {
  // Only the first warning of a run is kept, and warnings that arrive outside a run are dropped;
  // StartScanning clears the kept one.
  if (!scanning_ || !storeWarning_.isEmpty()) return;
  storeWarning_ = warning;
  ShowStoreWarning();
}

void MainWindow::ForgetRememberedPrints() {
  if (scanning_ || !PrintStore::Available()) return;
  scan_.Wait();  // the last run's write, which would otherwise land after the forgetting
  AskToForgetPrints(this);
}

void MainWindow::StartScanning() {
  // This also refuses while a clean-up holds the index. The cursor pushed here is popped in
  // ScanFinished or in the destructor.
  if (IndexBusy()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  scanning_ = true;
  // The views let go of the index before the run empties it.
  for (ResultView* view : Views()) {
    // The views must forget the index before BeginRun empties it.
    view->Forget();
    view->ShowFoundOrder();
  }
  engine_.BeginRun();
  stopped_ = false;
  ShowStoppedNote();
  storeWarning_.clear();
  ShowStoreWarning();
  // Called after BeginRun, so the store rows show the new run's counters from the engine.
  ShowProgress(0, 0);
  ShowUnread();
  UpdateGui();
  // The run scans the selected roots with the current options; the remember box decides whether
  // the print store is used.
  scan_.Start(driveLines_->SelectedScanRoots(), optionRows_->Options(),
              parts_.rememberPrintsBox->isChecked());
}

// This only asks the engine to stop; the winding up comes with the Finished signal, in
// ScanFinished.
void MainWindow::StopScanning() { engine_.StopScanning(); }

void MainWindow::ScanFinished() {
  // The final counts are read from the engine rather than taken from the last progress report.
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  ShowUnread();
  // The folder sets are taken from the scan worker, and both views are given the same results.
  FoundResults found{.folderSets = scan_.TakeFolderSets()};
  for (ResultView* view : Views()) view->ShowResults(found);
  // Whether a stop was requested decides if the results are marked as partial.
  stopped_ = engine_.StopRequested();
  ShowStoppedNote();
  // scanning_ is cleared before UpdateGui so the controls turn idle; RunEnded is emitted last,
  // after the cursor is restored.
  scanning_ = false;
  UpdateGui();
  QGuiApplication::restoreOverrideCursor();
  emit RunEnded();
}

void MainWindow::ShowUnread() {
  const UnreadSummary unread = engine_.Unread();
  GroupBarItem* note = parts_.notReadItem;
  note->SetCaption(UnreadCaption(unread));
  // Whether anything went unread decides the icon, the hint and whether the row can be clicked.
  note->SetImage(unread.Any() ? ItemIcon(ItemPicture::Warning) : QIcon());
  note->setToolTip(unread.Any() ? UnreadText(unread) + u'\n' + tr("Click to see which.")
                                : QString());
  note->OnClick(unread.Any() ? std::function<void()>([this] { ShowUnreadDetails(); })
                             : std::function<void()>());
}

void MainWindow::ShowUnreadDetails() {
  // Clicks on the note are ignored during a run.
  if (scanning_) return;
  ShowWarning(this, UnreadDetailsText(engine_.Unread()));
}

void MainWindow::FollowIndexChange(const ResultView& changer) {
  FoundResults nothingFound;
  for (ResultView* view : Views()) {
    // The other views are passed results with no folder sets, while the view that changed the
    // index keeps its own lists.
    if (view != &changer) view->ShowResults(nothingFound);
  }
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
}

// The views let go of the index while the worker changes it.
void MainWindow::CleanupStarting() {
  for (ResultView* view : Views()) view->LetGo();
  UpdateGui();
}

void MainWindow::CleanupFinished() {
  // The clean-up's folder sets go to both views, just as a run's do in ScanFinished.
  FoundResults found{.folderSets = cleanup_.TakeFolderSets()};
  for (ResultView* view : Views()) view->ShowResults(found);
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  UpdateGui();
  emit CleanupEnded();
}

bool MainWindow::PrepareToClose() {
  // A clean-up is stopped from its progress window, as a run is by "Stop Scanning".
  if (IndexBusy() || reminderShown_) return false;
  // The groups are freed before the reminder is shown.
  FreeGroups();
  ShowReminder();
  return true;
}

// The views let go of the index before it goes; the window stays usable with no groups.
void MainWindow::FreeGroups() {
  for (ResultView* view : Views()) view->Forget();
  // The engine frees the groups only after every view has forgotten them.
  engine_.Groups().FreeGroups();
  UpdateGui();
}

void MainWindow::ShowReminder() {
  // Set around the modal exec, which PrepareToClose checks.
  reminderShown_ = true;
  DonationReminder reminder(this);
  reminder.exec();
  reminderShown_ = false;
}

// Should the session be called off after the close was agreed, the window stays as the freeing
// left it: usable, with no groups.
void MainWindow::AnswerSessionEnd(QSessionManager& manager) {
  // When the session allows no interaction, nothing is asked and nothing is freed here.
  if (!manager.allowsInteraction()) return;
  // A busy window or a reminder already up calls the session end off; in either case the manager
  // is released afterwards.
  if (!PrepareToClose()) manager.cancel();
  manager.release();
}

void MainWindow::FitFirstColumns() {
  for (ResultView* view : Views()) view->FitColumns();
}

void MainWindow::ApplyMinimumSize() {
  // Each side is clamped to at least zero, in case the frame is larger than kMinimumFrameSize.
  setMinimumSize((kMinimumFrameSize - frameExtent_).expandedTo(QSize(0, 0)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Column widths are refitted on every resize, and again when the window is shown.
  FitFirstColumns();
}

// The frame is known only once the window manager has framed the window, which it reports with
// a move; the smallest size is for the window with its frame. Until then, and on platforms that
// draw no frame, the designed frame is assumed.
void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  const QSize extent = frameGeometry().size() - size();
  // Before the window is framed, the frame size equals the client size, so the extent is null and
  // the assumed frame stays. For example, a real frame of (16, 39) in place of (16, 36) lowers the
  // minimum client height by 3.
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
  // The window memory is kept, and the close accepted, only when PrepareToClose allows it.
  if (PrepareToClose()) {
    KeepWindowMemory();
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace corvane
