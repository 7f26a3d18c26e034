#pragma once
// The main window: the source, output and backup folder fields, the file list, the
// content and file-name tabs with the three find/replace pairs, the output pane with
// its search, the status strip, the banner and the rolling labels. Its behaviour sits
// in event handlers named after their controls; texts are code-page byte strings.
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/batch.h"
#include "platform/codepage.h"
#include "platform/memotext.h"

namespace Ui {
class TMainForm;
}
namespace profile {
class IniFile;
}
class BannerStrip;
class FindDialog;
class OutputPane;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QTimer;
class TFrmDirSelect;
class WorkText;

class TMainForm final : public QWidget, public BatchHost {
  Q_OBJECT
  Q_DISABLE_COPY(TMainForm)

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  // Runs FormDestroy: the settings are saved here and nowhere else.
  ~TMainForm() override;

  // The components that the form's layout holds besides its controls. The layout's file
  // dialogs SaveDialog1 and OpenDialog1 are never opened and are left out.
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;
  QAction* N3 = nullptr;
  QAction* N2 = nullptr;
  FindDialog* FindDialog1 = nullptr;
  // The banner strip's timers.
  QTimer* TimerFirstRun = nullptr;
  QTimer* TimerRoll = nullptr;
  QTimer* TimerRunAvert = nullptr;
  QTimer* TimerCheckTopBrowser = nullptr;
  TFrmDirSelect* FrmDirSelect = nullptr;  // created on first use, owned by the window

  // Pair 1 to 3, built at start inside the replace pane; null before that.
  QPlainTextEdit* FindMemo(int pair) const;
  QPlainTextEdit* ReplaceMemo(int pair) const;
  QGroupBox* FindBox(int pair) const;
  QGroupBox* ReplaceBox(int pair) const;

  // What the batches read and report, in code-page bytes; the batch loops see the
  // window through the same calls.
  std::string findText(int pair) override;  // untrimmed, lines joined by CR LF
  std::string replaceText(int pair) override;
  int itemCount() override;
  bool itemSelected(int index) override;  // false beyond the list
  std::string itemText(int index) override;
  int ListCaretIndex() const;  // -1 without a caret item
  void clearOutput() override;
  void setStatus(std::string_view text) override;
  // The progress bar runs from 0 to 100 in steps of 10 and starts over past the end.
  void SetProgressVisible(bool visible);
  void progressStep() override;
  // The active tab, -1 while none is (a stored tab index other than 0 or 1).
  int ActiveTabIndex() const;
  void SetActiveTabIndex(int index);

  // Start-up and shut-down.
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormCloseQuery(bool& CanClose);
  void FormDestroy();
  void PageControl1DrawTab(QPainter& canvas, int TabIndex, const QRect& Rect, bool Active);
  static void LoadBitmapResource(QPixmap& Bitmap, const QString& ResName, const QString& ResType);

  // Settings file and pair files.
  void LoadSettings();
  void SaveSettings();

  // Source folder and file list.
  void RefreshFileList();
  std::string GetSourceFolder();
  void BtnSelectDirClick();
  void BtnOpenDirClick();
  void EdtPathKeyDown(int Key);
  void EdtPathExit();
  void LbDocListClick();
  void LbDocListDblClick();
  void LbDocListKeyDown(int Key);
  void N1Click();
  void N2Click();
  void CbCoverClick();
  void EdtOutputExit();
  void EdtOutputKeyDown(int Key);
  void BtnOpenBakPathClick();
  void BtnOpenFocusPathClick();

  // Output pane.
  void SpeedButton1Click();
  void FindDialog1Find(FindDialog* Sender);

  // Batches.
  void BtnDavaVozevorClick();
  void cbBackupWhenTransfterClick();
  void BtnDefaultExtClick();
  void BtnDirDavaVozevorClick();
  void BtnBatchReturnClick();
  void BtnRepalceFileNameClick();
  void BtnBtnRplaceNameOfDIRClick();
  void Button3Click();

  // Banner and rolling links.
  void TimerFirstRunTimer();
  void TimerRunAvertTimer();
  void TimerRollTimer();
  void WebBrowserTopNavigateComplete2();
  void RefitBanner();
  void OpenExitPage();
  void LbRollersMouseDown(QLabel* Sender);
  void LbRollersMouseEnter(QLabel* Sender);
  void LbRollersMouseLeave(QLabel* Sender);

  // Help and about windows.
  void BtnHelpDocClick();
  void SpeedButton5Click();
  void BtnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One find/replace pair: its two memos and the boxes around them. The replace pane
  // owns the widgets; all four are null before the pairs are built.
  struct Pair {
    QGroupBox* findBox = nullptr;
    QPlainTextEdit* findMemo = nullptr;
    QGroupBox* replaceBox = nullptr;
    QPlainTextEdit* replaceMemo = nullptr;
  };
  const Pair* PairAt(int pair) const;  // null outside 1 to 3
  void BuildPairs();
  void FitPairs(int W);
  void BindEvents();
  void ShowAllPages();
  void LbDocListCaretMoved();
  bool LeavesField(const QEvent* event) const;
  void ExtendFromAnchorOnly(Qt::KeyboardModifiers modifiers);

  void ShowRenameFailures(const BatchResult& result);
  // The restore of a batch on selected files and of a folder-tree batch, into the
  // source folder from the normalized backup folder.
  void RestoreSelectedFiles(const std::string& BackupDir);
  void RestoreFolderFiles(const std::string& BackupDir);
  // No backup folder for a batch that makes copies: the user is asked for one.
  void AskForBackupFolder();
  // The backup box read once for a batch: folder is the backup folder that the rule
  // gives for the field, or empty with backups off. False when backups are on and
  // there is no folder; the user has then been asked for one.
  using BackupFolderRule = std::optional<std::string> (*)(std::string_view fieldText);
  bool TakeBackupFolder(std::optional<std::string>& folder, BackupFolderRule rule);
  // Runs a batch, restore or rename handler's body unless another one is running, and
  // puts the output lines it left pending into the pane at its end.
  template <class F>
  void RunOperation(F&& body);
  // Pair memo 1 to 6 (the find memos, then the replacement memos) and its text,
  // converted once per change.
  QPlainTextEdit* PairMemo(int slot) const;
  struct MemoTextCache {
    codepage::CodePage codePage;
    std::string text;
    bool lost;  // a character had no form in the code page
  };
  const MemoTextCache& CachedMemoText(int slot) const;

  // What only the batch loops ask and report.
  bool pairRepresentable(int pair) override;
  void addOutputLine(std::string_view line) override;
  void processEvents() override;

  std::unique_ptr<Ui::TMainForm> ui;

  int FFindPos = 0;
  bool BannerNavigated = false;
  int FLastBatchMode = 0;
  std::string FAppDir;
  std::unique_ptr<WorkText> FWorkList;
  int FListIndex = 0;
  std::string FCurDir;
  std::unique_ptr<profile::IniFile> FIni;
  QPixmap m_tabStrip;  // drawn over the tab row instead of the tabs
  std::array<Pair, 3> m_pairs;

  bool m_noActiveTab = false;
  bool m_refilling = false;
  bool m_mouseOnList = false;
  // Since the batch loops last let pending events run.
  QElapsedTimer m_sinceEvents;
  // The batch loops' lines reach the pane before pending events run and at the end of
  // the operation.
  std::unique_ptr<OutputPane> m_output;
  std::unique_ptr<BannerStrip> m_banner;
  // The pair memos' texts (memos 1-6) as last converted; reset when a memo changes.
  mutable std::array<std::optional<MemoTextCache>, 6> m_memoText;
  // What the load did with each pair file (memos 1-6). A file that the load never got
  // to, because an earlier one could not be read, is left as it is at the end; a file
  // that was read gives back its own bytes while its memo shows them unchanged.
  struct PairFileState {
    bool reached = false;
    std::optional<MemoOrigin> origin;
  };
  std::array<PairFileState, 6> m_pairFiles;
  bool m_destroying = false;
};

extern TMainForm* MainForm;
