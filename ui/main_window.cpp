#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

#include "resources/version_info.h"
#include "ui/column_fit.h"
#include "ui/control_states.h"
#include "ui/display_text.h"
#include "ui/donation_reminder.h"
#include "ui/error_report.h"
#include "ui/file_content_window.h"
#include "ui/gradient_panel.h"
#include "ui/group_bar.h"
#include "ui/group_list_model.h"
#include "ui/hint_timing.h"
#include "ui/location_list_model.h"
#include "ui/removal_report.h"
#include "ui/window_placement.h"

namespace corvane {

MainWindow* Form1 = nullptr;

namespace {

constexpr int kTitleBandHeight = 65;
constexpr int kCommandBarWidth = 183;
constexpr int kLowerStripHeight = 30;
constexpr int kUpperStripHeight = 29;
constexpr int kLocationListHeight = 160;
constexpr QSize kSpeedButtonSize(125, 25);
constexpr QPoint kSpeedButtonPlace(4, 2);
// Until the window manager has framed the window, assume the designed frame around the client.
constexpr QSize kAssumedFrameExtent = MainWindow::kMinimumFrameSize - MainWindow::kDesignedClientSize;

const QColor kTitleBandStop(204, 224, 255);
const QColor kStripStop(230, 242, 255);

const QString kFilesScanned = QStringLiteral("Files Scanned:");
const QString kFilesFound = QStringLiteral("Files Found:");

QFont ArialOfPixelSize(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString VersionValue(const MainWindowSetup& setup, std::string_view key) {
  return QString::fromStdString(setup.version(key));
}

QToolButton* MakeSpeedButton(const QString& caption, const QString& picture, const QString& hint,
                             QWidget* strip) {
  auto* button = new QToolButton(strip);
  button->setText(caption);
  button->setIcon(PictureIcon(picture, QSize(16, 16)));
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(kSpeedButtonSize);
  button->move(kSpeedButtonPlace);
  return button;
}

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
  list->setSortingEnabled(false);
  list->setCornerButtonEnabled(false);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < static_cast<int>(columnWidths.size()); ++column) {
    header->resizeSection(column, columnWidths[static_cast<std::size_t>(column)]);
  }
  return list;
}

int SelectedRowCount(const QTableView& list) {
  return static_cast<int>(list.selectionModel()->selectedRows().size());
}

// The selected rows of a list, from the top down.
std::vector<int> SelectedRows(const QTableView& list) {
  std::vector<int> rows;
  for (const QModelIndex& row : list.selectionModel()->selectedRows()) rows.push_back(row.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ShowWarning(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

MainWindow::MainWindow(MainWindowSetup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
  if (!setup_.version) setup_.version = VersionString;
  if (!setup_.drives) {
    setup_.drives = [] {
      std::vector<Volume> rows;
      GetDrives(rows);
      return rows;
    };
  }
  setObjectName(QStringLiteral("Form1"));
  setFont(ArialOfPixelSize(12));
  resize(kDesignedClientSize);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildTitleBand();
  column->addWidget(RzPanel1);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  BuildResultArea();
  BuildCommandBar();
  row->addWidget(Panel1, 1);
  row->addWidget(RzGroupBar1);
  column->addLayout(row, 1);

  connect(&scan_, &BackgroundScan::Progress, this, &MainWindow::ShowProgress);
  connect(&scan_, &BackgroundScan::Finished, this, &MainWindow::ScanFinished);
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this, &MainWindow::QueryEndSession);
  }
  FormCreate();
}

MainWindow::~MainWindow() {
  if (Scanning) {
    engine_.StopScanning();
    scan_.Wait();
    QGuiApplication::restoreOverrideCursor();
  }
  // The views must not read the index once it is gone.
  locationRows_->Clear();
  groupRows_->Clear();
}

void MainWindow::FormCreate() {
  frameExtent_ = kAssumedFrameExtent;
  WMGetMinMaxInfo();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    move(PlaceInWorkArea(screen->availableGeometry(), size() + frameExtent_));
  }

  AppTitle = VersionValue(setup_, "ProductName");
  AppVersion = VersionValue(setup_, "FileVersion");
  AppCopyright = VersionValue(setup_, "LegalCopyright");
  AppWebsite = VersionValue(setup_, "Website");
  setWindowTitle(AppTitle + u" V"_s + AppVersion + u", "_s + AppCopyright + u" - "_s + AppWebsite);
  lbltitle->setText(AppTitle);
  lbltitle->adjustSize();

  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ApplyHintTiming(*application);
  }
  FillDriveList();
  Scanning = false;
  for (QCheckBox* box : {ckskiphidden, ckskipsystem, ckskipexe, ckskipdll, ckexeonly}) {
    const QSignalBlocker quiet(box);
    box->setChecked(false);
  }
  UpdateGui();
}

void MainWindow::BuildTitleBand() {
  RzPanel1 =
      new GradientPanel(Qt::white, kTitleBandStop, GradientPanel::Direction::Horizontal, this);
  RzPanel1->setFixedHeight(kTitleBandHeight);
  Image1 = new QLabel(RzPanel1);
  Image1->setPixmap(RenderPicture(QStringLiteral("title.svg"), QSize(58, 60), devicePixelRatioF()));
  Image1->setAttribute(Qt::WA_TranslucentBackground);
  Image1->adjustSize();
  Image1->move(4, 2);
  lbltitle = new QLabel(QStringLiteral("title"), RzPanel1);
  lbltitle->setFont(ArialOfPixelSize(27, true));
  lbltitle->setForegroundRole(QPalette::WindowText);
  lbltitle->move(80, 18);
}

void MainWindow::BuildResultArea() {
  Panel1 = new QWidget(this);
  auto* column = new QVBoxLayout(Panel1);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  groupRows_ = new GroupListModel(this);
  lv = MakeReportList(groupRows_, {200, 70, 50}, Panel1);
  connect(lv->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::lvSelectItem);

  RzPanel3 = new GradientPanel(Qt::white, kStripStop, GradientPanel::Direction::Horizontal, Panel1);
  RzPanel3->setFixedHeight(kUpperStripHeight);
  btnshowcontent =
      MakeSpeedButton(QStringLiteral("Show Content"), QStringLiteral("show_content.svg"),
                      QStringLiteral("Displays the content of the selected file.\n"
                                     "This function is only available when one file is selected."),
                      RzPanel3);
  connect(btnshowcontent, &QToolButton::clicked, this, &MainWindow::btnshowcontentClick);

  locationRows_ = new LocationListModel(this);
  lvloc = MakeReportList(locationRows_, {200, 130}, Panel1);
  lvloc->setFixedHeight(kLocationListHeight);
  connect(lvloc->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::lvlocSelectItem);

  RzPanel2 = new GradientPanel(Qt::white, kStripStop, GradientPanel::Direction::Horizontal, Panel1);
  RzPanel2->setFixedHeight(kLowerStripHeight);
  btndeleteselected =
      MakeSpeedButton(QStringLiteral("Delete Selected"), QStringLiteral("delete.svg"),
                      QStringLiteral("Delete the selected files"), RzPanel2);
  connect(btndeleteselected, &QToolButton::clicked, this, &MainWindow::btndeleteselectedClick);

  column->addWidget(lv, 1);
  column->addWidget(RzPanel3);
  column->addWidget(lvloc);
  column->addWidget(RzPanel2);
}

void MainWindow::BuildCommandBar() {
  RzGroupBar1 = new GroupBar(this);
  RzGroupBar1->setFixedWidth(kCommandBarWidth);
  BuildDrivesGroup();
  BuildScanGroup();
  BuildOptionsGroup();
  BuildMiscGroup();
}

void MainWindow::BuildDrivesGroup() {
  using Style = GroupBarItem::Style;
  grpDrives = RzGroupBar1->AddGroup(QStringLiteral("Drives and Folders"), 147, true);
  const QIcon drive = ImageList1.Image(ItemImageList::kDrive);
  grpDrives->AddItem(QStringLiteral("Select Drive(s):"), Style::Bold, drive);
  for (int row = 1; row <= 4; ++row) grpDrives->AddItem();
  grpDrives
      ->AddItem(QStringLiteral("Select All Drives"), Style::Bold, drive,
                QStringLiteral("Click to select all drives in the list."))
      ->OnClick([this] { SelectAllDrives(); });

  lbdrives = new QListWidget(grpDrives);
  lbdrives->setGeometry(8, 45, 136, 78);
  lbdrives->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbdrives->setSortingEnabled(false);
  lbdrives->setToolTip({});
  connect(lbdrives, &QListWidget::itemSelectionChanged, this, &MainWindow::lbdrivesClick);
}

void MainWindow::BuildScanGroup() {
  using Style = GroupBarItem::Style;
  grpScan = RzGroupBar1->AddGroup(QStringLiteral("Scanner"), 127, false);
  grpScan
      ->AddItem(QStringLiteral("Start Scanning"), Style::Bold,
                ImageList1.Image(ItemImageList::kStartScanning),
                QStringLiteral("Start scanning for duplicate files."))
      ->OnClick([this] { StartScanning(); });
  grpScan
      ->AddItem(QStringLiteral("Stop Scanning"), Style::Bold,
                ImageList1.Image(ItemImageList::kStopScanning),
                QStringLiteral("Abort scanning for duplicate files."))
      ->OnClick([this] { StopScanning(); });
  grpScan->AddItem();
  const QIcon information = ImageList1.Image(ItemImageList::kInformation);
  grpScan->AddItem(kFilesScanned, Style::Regular, information,
                   QStringLiteral("Number of files which have been scanned."));
  grpScan->AddItem(kFilesFound, Style::Regular, information,
                   QStringLiteral("Number of files which exist more then once."));
}

void MainWindow::BuildOptionsGroup() {
  RzGroup1 = RzGroupBar1->AddGroup(QStringLiteral("Scanner Options"), 127, false);
  struct OptionRow {
    const char* label;
    const char* labelHint;
    QCheckBox** box;
    const char* boxHint;
  };
  const OptionRow rows[] = {
      {"Skip hidden files:", "Skip hidden files", &ckskiphidden, "Check to skip hidden files"},
      {"Skip system files:", "Skip system files", &ckskipsystem, "Check to skip system files"},
      {"Skip executable:", "Scan executable files", &ckskipexe, "Check to skip executable files"},
      {"Skip dll, sys, drv:", "", &ckskipdll, "Check to skip dll, sys and drv files."},
      {"Exe, dll, sys, drv only:", "", &ckexeonly,
       "Check to scan only exe, dll, sys and drv files."},
  };
  int index = 0;
  for (const OptionRow& row : rows) {
    RzGroup1->AddItem(QString::fromLatin1(row.label), GroupBarItem::Style::Regular, {},
                      QString::fromLatin1(row.labelHint));
    auto* box = new QCheckBox(RzGroup1);
    box->setToolTip(QString::fromLatin1(row.boxHint));
    box->setGeometry(128, 25 + 20 * index, 19, 17);
    *row.box = box;
    ++index;
  }
  connect(ckskipexe, &QCheckBox::toggled, this, &MainWindow::ckskipexeClick);
  connect(ckskipdll, &QCheckBox::toggled, this, &MainWindow::ckskipexeClick);
  connect(ckexeonly, &QCheckBox::toggled, this, &MainWindow::ckexeonlyClick);
}

void MainWindow::BuildMiscGroup() {
  grpMisc = RzGroupBar1->AddGroup(QStringLiteral("Misc"), 47, false);
  grpMisc
      ->AddItem(QStringLiteral("Exit"), GroupBarItem::Style::Regular,
                ImageList1.Image(ItemImageList::kExit), QStringLiteral("Exit"))
      ->OnClick([this] { ExitClick(); });
}

void MainWindow::FillDriveList() {
  Drives = setup_.drives();
  DriveCount = static_cast<std::int32_t>(Drives.size());
  for (const Volume& row : Drives) {
    lbdrives->addItem(DisplayText(DriveLine(row)));
  }
}

void MainWindow::UpdateGui() {
  const ControlStates states = DecideControlStates({
      .scanning = Scanning,
      .selectedDrives = static_cast<int>(lbdrives->selectedItems().size()),
      .selectedLocations = SelectedRowCount(*lvloc),
      .groupSelected = lv->selectionModel()->hasSelection(),
  });
  grpDrives->Item(5)->setEnabled(states.selectAllDrives);
  grpScan->Item(0)->setEnabled(states.startScanning);
  grpScan->Item(1)->setEnabled(states.stopScanning);
  grpMisc->Item(0)->setEnabled(states.exit);
  lbdrives->setEnabled(states.driveList);
  btndeleteselected->setEnabled(states.deleteSelected);
  btnshowcontent->setEnabled(states.showContent);
  for (QCheckBox* box : {ckskiphidden, ckskipsystem, ckskipexe, ckskipdll, ckexeonly}) {
    box->setEnabled(states.optionBoxes);
  }
}

void MainWindow::SelectAllDrives() {
  lbdrives->selectAll();
  UpdateGui();
}

void MainWindow::lbdrivesClick() { UpdateGui(); }

// The location list shows the copies of the one selected group. While several group rows are
// selected it stays empty: its rows carry only folders, and copies of a group other than the
// one a click last chose must never stand there to be picked for deletion.
void MainWindow::lvSelectItem() {
  if (updatingLists_) return;
  const std::optional<int> row = SoleSelectedGroupRow();
  if (!row) {
    locationRows_->Clear();
  } else if (locationRows_->GroupRow() != *row) {
    CurrentDup = &engine_.Groups()[static_cast<std::size_t>(*row)];
    locationRows_->Fill(*CurrentDup, *row);
  }
  UpdateGui();
}

// From the selection's ranges of whole rows rather than row by row: a selection may hold all
// of a hundred thousand groups.
std::optional<int> MainWindow::FirstSelectedGroupRow() const {
  std::optional<int> first;
  for (const QItemSelectionRange& range : lv->selectionModel()->selection()) {
    if (!first || range.top() < *first) first = range.top();
  }
  return first;
}

std::optional<int> MainWindow::SoleSelectedGroupRow() const {
  const QItemSelection selection = lv->selectionModel()->selection();
  if (selection.size() != 1 || selection.front().height() != 1) return std::nullopt;
  return selection.front().top();
}

void MainWindow::lvlocSelectItem() { UpdateGui(); }

void MainWindow::ckexeonlyClick() {
  const QSignalBlocker quietExe(ckskipexe);
  const QSignalBlocker quietDll(ckskipdll);
  ckskipexe->setChecked(false);
  ckskipdll->setChecked(false);
}

void MainWindow::ckskipexeClick() {
  const QSignalBlocker quiet(ckexeonly);
  ckexeonly->setChecked(false);
}

void MainWindow::ShowProgress(int filesScanned, int filesFound) {
  grpScan->Item(3)->SetCaption(kFilesScanned + u' ' + QString::number(filesScanned));
  grpScan->Item(4)->SetCaption(kFilesFound + u' ' + QString::number(filesFound));
}

void MainWindow::StartScanning() {
  if (Scanning) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  Scanning = true;
  // The views let go of the index before the run empties it.
  locationRows_->Clear();
  groupRows_->Clear();
  CurrentDup = nullptr;
  engine_.BeginRun();
  ShowProgress(0, 0);
  UpdateGui();
  scan_.Start(SelectedScanRoots(), ScanOptionsFromBoxes());
}

void MainWindow::StopScanning() { engine_.StopScanning(); }

void MainWindow::ScanFinished() {
  scan_.Wait();
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  FillList();
  Scanning = false;
  UpdateGui();
  QGuiApplication::restoreOverrideCursor();
  emit RunEnded();
}

void MainWindow::FillList() {
  locationRows_->Clear();
  groupRows_->Fill(engine_.Groups());
  const DuplicateIndex& groups = engine_.Groups();
  CurrentDup = groups.IsEmpty() ? nullptr : &groups[groups.Count() - 1];
}

// Always the group's first copy, whichever location rows are selected.
void MainWindow::btnshowcontentClick() {
  const std::optional<int> row = FirstSelectedGroupRow();
  if (Scanning || !row) return;
  CurrentDup = &engine_.Groups()[static_cast<std::size_t>(*row)];
  FileContentWindow window(this);
  if (const std::optional<QString> error = window.FormInit(CurrentDup->FullPath(0))) {
    ShowErrorReport(this, *error);
    return;
  }
  window.exec();
}

void MainWindow::btndeleteselectedClick() {
  const std::optional<int> groupRow = SoleSelectedGroupRow();
  // The location rows must be the copies of the group the deletion works on.
  if (Scanning || !groupRow || locationRows_->GroupRow() != *groupRow) return;
  std::vector<std::size_t> chosen;
  for (const int row : SelectedRows(*lvloc)) chosen.push_back(static_cast<std::size_t>(row));
  if (chosen.empty()) return;
  const auto groupIndex = static_cast<std::size_t>(*groupRow);
  DuplicateIndex& groups = engine_.Groups();
  CurrentDup = &groups[groupIndex];

  // With every copy chosen the removal refuses at once, so there is nothing to confirm.
  const bool everyCopyChosen = chosen.size() == CurrentDup->LocationCount();
  if (!everyCopyChosen && !ConfirmDeletion()) return;
  // The question ran the event loop: the lists must still show what was chosen (the desktop
  // session's end, for one, may have freed the groups meanwhile).
  if (SoleSelectedGroupRow() != groupRow || locationRows_->GroupRow() != *groupRow) return;

  const RemovalResult result = RemoveCopies(groups, groupIndex, chosen);
  // Nothing runs the event loop until the views hear of the change.
  if (result.outcome != RemovalOutcome::Refused) {
    updatingLists_ = true;
    locationRows_->Clear();
    CurrentDup = nullptr;
    if (result.outcome == RemovalOutcome::Dropped) {
      groupRows_->RowRemoved(*groupRow);
    } else {
      CurrentDup = &groups[groupIndex];
      locationRows_->Fill(*CurrentDup, *groupRow);
      groupRows_->RowChanged(*groupRow);
    }
    updatingLists_ = false;
    lvSelectItem();
  }
  ShowProgress(engine_.FilesScanned(), engine_.FilesFound());
  ShowRemovalOutcome(result);
}

bool MainWindow::ConfirmDeletion() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                  QStringLiteral("Are you sure you want to delete the selected files?\n"
                                 "Some applications might not work any longer when you delete "
                                 "the selected files."),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
  box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void MainWindow::ShowRemovalOutcome(const RemovalResult& result) {
  if (result.outcome == RemovalOutcome::Refused) {
    ShowWarning(this, RefusalText(result.refusal));
  } else if (!result.notDeleted.empty()) {
    ShowWarning(this, NotDeletedText(result.notDeleted));
  }
}

void MainWindow::ExitClick() { close(); }

bool MainWindow::FormCloseQuery() {
  if (Scanning || reminderShown_) return false;
  FreeGroups();
  ShowReminder();
  return true;
}

// The views let go of the index before it goes; the window stays usable with no groups.
void MainWindow::FreeGroups() {
  locationRows_->Clear();
  groupRows_->Clear();
  CurrentDup = nullptr;
  engine_.Groups().FreeGroups();
  UpdateGui();
}

void MainWindow::ShowReminder() {
  reminderShown_ = true;
  DonationReminder reminder(this);
  reminder.exec();
  reminderShown_ = false;
}

// Should the session be called off after the close was agreed, the window stays as the freeing
// left it: usable, with no groups.
void MainWindow::QueryEndSession(QSessionManager& manager) {
  if (!manager.allowsInteraction()) return;
  if (!FormCloseQuery()) manager.cancel();
  manager.release();
}

ScanOptions MainWindow::ScanOptionsFromBoxes() const {
  return {
      .skipHidden = ckskiphidden->isChecked(),
      .skipSystem = ckskipsystem->isChecked(),
      .skipExe = ckskipexe->isChecked(),
      .skipDll = ckskipdll->isChecked(),
      .exeOnly = ckexeonly->isChecked(),
  };
}

std::vector<std::string> MainWindow::SelectedScanRoots() const {
  std::vector<std::string> roots;
  for (int line = 0; line < lbdrives->count(); ++line) {
    if (lbdrives->item(line)->isSelected()) {
      roots.push_back(DriveScanRoot(Drives[static_cast<std::size_t>(line)]));
    }
  }
  return roots;
}

void MainWindow::FormResize() {
  const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lv);
  FitFirstColumn(*lv, *lv->horizontalHeader(), scrollBarWidth);
  FitFirstColumn(*lvloc, *lvloc->horizontalHeader(), scrollBarWidth);
}

void MainWindow::WMGetMinMaxInfo() {
  setMinimumSize((kMinimumFrameSize - frameExtent_).expandedTo(QSize(0, 0)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// The frame is known only once the window manager has framed the window, which it reports with
// a move; the smallest size is for the window with its frame. Until then, and on platforms that
// draw no frame, the designed frame is assumed.
void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  const QSize extent = frameGeometry().size() - size();
  if (isVisible() && !extent.isNull() && extent != frameExtent_) {
    frameExtent_ = extent;
    WMGetMinMaxInfo();
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormResize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace corvane
