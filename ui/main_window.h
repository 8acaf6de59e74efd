#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/copy_removal.h"
#include "engine/scan_engine.h"
#include "engine/volume_table.h"
#include "ui/background_scan.h"
#include "ui/pictures.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QSessionManager;
class QTableView;
class QToolButton;

namespace corvane {

class GradientPanel;
class GroupBar;
class GroupBarGroup;
class GroupListModel;
class LocationListModel;

// Where the window takes what it shows at start; tests give their own.
struct MainWindowSetup {
  std::function<std::string(std::string_view key)> version;  // the version strings
  std::function<std::vector<Volume>()> drives;            // the volume table
};

// The main window: title band, result lists, and the command bar with the drive list, the scan
// commands and the scan options. It owns the duplicate index through its scan engine.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kDesignedClientSize{754, 534};
  static constexpr QSize kMinimumFrameSize{770, 570};

  explicit MainWindow(MainWindowSetup setup = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The components, named as on the form.
  GradientPanel* RzPanel1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* lbltitle = nullptr;
  QWidget* Panel1 = nullptr;
  QTableView* lv = nullptr;
  QTableView* lvloc = nullptr;
  GradientPanel* RzPanel2 = nullptr;
  GroupBar* RzGroupBar1 = nullptr;
  GroupBarGroup* grpDrives = nullptr;
  QListWidget* lbdrives = nullptr;
  GroupBarGroup* grpScan = nullptr;
  GroupBarGroup* grpMisc = nullptr;
  ItemImageList ImageList1;
  QToolButton* btndeleteselected = nullptr;
  GradientPanel* RzPanel3 = nullptr;
  QToolButton* btnshowcontent = nullptr;
  GroupBarGroup* RzGroup1 = nullptr;
  QCheckBox* ckskiphidden = nullptr;
  QCheckBox* ckskipsystem = nullptr;
  QCheckBox* ckskipexe = nullptr;
  QCheckBox* ckskipdll = nullptr;
  QCheckBox* ckexeonly = nullptr;

  QString AppTitle;
  QString AppVersion;
  QString AppCopyright;
  QString AppWebsite;

  bool IsScanning() const { return Scanning; }
  const ScanEngine& Engine() const { return engine_; }
  // The volume table: line i of the drive list shows row i.
  std::vector<Volume> Drives;
  std::int32_t DriveCount = 0;
  GroupListModel& GroupRows() const { return *groupRows_; }
  LocationListModel& LocationRows() const { return *locationRows_; }

  // Handlers, named after their control and event.
  void UpdateGui();
  void SelectAllDrives();
  void lbdrivesClick();
  void lvSelectItem();
  void lvlocSelectItem();
  void ckexeonlyClick();
  void ckskipexeClick();
  void StartScanning();
  void StopScanning();
  void ExitClick();
  void ShowProgress(int filesScanned, int filesFound);
  void FillList();
  void btnshowcontentClick();
  void btndeleteselectedClick();
  // Whether the window may close; when it may, the groups are freed and the donation reminder
  // has been shown.
  bool FormCloseQuery();
  // The desktop session is ending: the same question as a close.
  void QueryEndSession(QSessionManager& manager);

 signals:
  // The run has wound up: final counts shown, groups listed, controls idle.
  void RunEnded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormResize();
  void WMGetMinMaxInfo();
  void BuildTitleBand();
  void BuildResultArea();
  void BuildCommandBar();
  void BuildDrivesGroup();
  void BuildScanGroup();
  void BuildOptionsGroup();
  void BuildMiscGroup();
  void FillDriveList();
  void ScanFinished();
  void FreeGroups();
  void ShowReminder();
  bool ConfirmDeletion();
  void ShowRemovalOutcome(const RemovalResult& result);
  std::optional<int> FirstSelectedGroupRow() const;
  std::optional<int> SoleSelectedGroupRow() const;
  ScanOptions ScanOptionsFromBoxes() const;
  std::vector<std::string> SelectedScanRoots() const;

  MainWindowSetup setup_;
  bool Scanning = false;
  const DuplicateGroup* CurrentDup = nullptr;
  // Set while the lists are brought up to date after a removal, so that the selection events
  // this raises do not refill them half way.
  bool updatingLists_ = false;
  bool reminderShown_ = false;
  ScanEngine engine_;
  // Declared after the engine: it stops and joins the worker before the engine goes.
  BackgroundScan scan_{engine_};
  GroupListModel* groupRows_ = nullptr;
  LocationListModel* locationRows_ = nullptr;
  QSize frameExtent_;
};

// The one main window, set by the program's start.
extern MainWindow* Form1;

}  // namespace corvane
