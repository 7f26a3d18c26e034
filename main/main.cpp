#include "main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "common/bytetext.h"
#include "common/globalparam.h"
#include "common/windowframe.h"
#include "common/windowlook.h"
#include "dialogs/dirselect.h"
#include "main/bannerstrip.h"
#include "main/batch.h"
#include "main/operationlock.h"
#include "main/outputpane.h"
#include "main/panesearch.h"
#include "main/worktext.h"
#include "platform/alignlayout.h"
#include "platform/browser.h"
#include "platform/editfield.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/finddialog.h"
#include "platform/memotext.h"
#include "platform/msgbox.h"
#include "platform/outersize.h"
#include "platform/profile.h"
#include "platform/qtext.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "ui_main.h"
#include "web/aboutus.h"
#include "web/bannerbrowser.h"
#include "web/helpFrm.h"
#include "web/rollinglabels.h"
#include "web/webserver.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr std::string_view kDefaultExtensions = "htm,html,shtml,asp,php,aspx,jsp,txt,js,css";
constexpr int kPairCount = 3;

// One value of the settings file.
struct SettingKey {
  std::string_view section;
  std::string_view name;
};

// The settings file's keys, for the load and the save alike. The help-at-start flag
// keeps a section of its own.
struct SettingKeys {
  SettingKey sourceFolder{"default", "RECPath"};
  SettingKey outputFolder{"default", "OutputPath"};
  SettingKey backupFolder{"default", "BackupPath"};
  SettingKey oldFileName{"default", "OldFileName"};
  SettingKey newFileName{"default", "NewFileName"};
  SettingKey extensions{"default", "EdtEXT"};
  SettingKey backupFirst{"default", "BackupWhenT"};
  SettingKey outputIsSource{"default", "CbCover"};
  SettingKey batchType{"default", "BatchType"};
  SettingKey showHelp{"defualt", "ShowHelpDocWhenRun"};
  SettingKey listIndex{"default", "curListIndex"};
};
constexpr SettingKeys kSettingKeys;
// The names that the pair files begin with, beside the settings file.
constexpr char kFindPairFile[] = "KeyText";
constexpr char kReplacePairFile[] = "ReplaceText";
constexpr int kPairHeight = 100;

// The folder fields and the file-name texts hold names as the file system has them;
// the other fields hold texts in the code page.
constexpr char kHoldsPath[] = "holdsPath";

std::string FieldText(const QLineEdit* field) {
  return field->property(kHoldsPath).toBool() ? pathFromQString(field->text())
                                              : fromControlText(field->text());
}

void SetFieldText(QLineEdit* field, std::string_view bytes) {
  field->setText(field->property(kHoldsPath).toBool() ? pathToQString(bytes) : toQString(bytes));
}

// A folder field's text names a folder only as an absolute path: a relative one would
// be taken from the working folder, which the user never sees.
std::string AbsoluteOnly(std::string path) {
  if (!path.starts_with('/')) path.clear();
  return path;
}

// A one-line field holds a pasted line break as it stands; in the settings file it
// would start a line of its own, so a value is kept up to its first line end.
std::string SettingsText(const QLineEdit* field) {
  std::string text = FieldText(field);
  return text.substr(0, text.find_first_of("\r\n"));
}

std::string CodePageText(std::string_view utf8) { return codepage::fromUtf8(utf8); }

QString Utf8Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Pair file i of the program folder: "KeyText%d.txt" or "ReplaceText%d.txt".
// The file of pair memo slot 1 to 6: the find texts of pairs 1 to 3, then their
// replacement texts.
std::string PairFile(const std::string& folder, int slot) {
  const bool find = slot <= kPairCount;
  return folder + (find ? kFindPairFile : kReplacePairFile) +
         std::to_string(find ? slot : slot - kPairCount) + ".txt";
}

bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// Where the font's lines are taller than the layout's, the label's wrapped text needs
// more height than the layout gives it, and its panel ends just below it. The label then
// grows to its text and moves up as far as needed to end within its panel, so that no
// line is cut off.
void FitLabelToText(QLabel* label) {
  const int height = std::max(label->height(), label->heightForWidth(label->width()));
  const int panelHeight = label->parentWidget()->height();
  const int top = std::max(0, std::min(label->y(), panelHeight - height));
  label->setGeometry(label->x(), top, label->width(), height);
}

// The raw name of a list item: names are bytes on the disk and need not survive a trip
// through the shown text, so each item keeps the bytes it was made from.
constexpr int kNameRole = Qt::UserRole;

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TMainForm>()) {
  setFont(SongTi(13));
  ui->setupUi(this);
  m_output = std::make_unique<OutputPane>(*ui->MemoHint);

  SetColour(this, QPalette::Window, kWindowColour);
  ui->SbAvert->setAutoFillBackground(true);
  SetColour(ui->SbAvert, QPalette::Window, kStripColour);
  ui->EdtPath->setFont(SongTi(16));
  ui->EditOldFileName->setFont(SongTi(15));
  ui->EditNewFileName->setFont(SongTi(15));
  for (QWidget* w : std::initializer_list<QWidget*>{ui->EdtPath, ui->LbDocList, ui->MemoHint})
    SetColour(w, QPalette::Base, kWindowColour);
  SetColour(ui->Label10, QPalette::WindowText, QColor(255, 0, 0));
  FitLabelToText(ui->Label10);
  for (QLineEdit* field :
       {ui->EdtPath, ui->EdtOutput, ui->EdtBackupPath, ui->EditOldFileName, ui->EditNewFileName})
    field->setProperty(kHoldsPath, true);
  for (QLineEdit* field : {ui->EdtPath, ui->EdtOutput, ui->EdtBackupPath}) ShowStartWhenUnfocused(field);
  // A right click on the list must leave the focus where it is (the source field's
  // exit would run); a left press gives it the focus itself.
  ui->LbDocList->setFocusPolicy(Qt::TabFocus);
  const std::pair<QLabel*, const char*> pictures[] = {
      {ui->Image48, "banner.jpg"},         {ui->Image9, "filelist-header.jpg"},
      {ui->Image17, "list-top-left.png"},  {ui->Image19, "list-top.png"},
      {ui->Image18, "list-top-right.png"}, {ui->Image16, "list-left.png"},
      {ui->Image7, "list-right.png"},      {ui->Image20, "list-bottom-left.png"},
      {ui->Image21, "list-bottom.png"},    {ui->Image22, "list-bottom-right.png"},
      {ui->ImgTopBG, "edit-frame.png"},    {ui->Image1, "edit-frame.png"},
      {ui->Image2, "edit-frame.png"},      {ui->Image3, "edit-frame.png"},
      {ui->Image5, "edit-frame.png"},      {ui->Image6, "edit-frame.png"},
  };
  for (const auto& [label, file] : pictures)
    resource::showPicture(label, QStringLiteral(":/pictures/") + file);
  ui->SbReplaceText->viewport()->setAutoFillBackground(false);
  ui->SbReplaceTextContent->setAutoFillBackground(false);

  // The banner's page is set up before the first show, so that it never puts the
  // window on the screen early, not even while the show event holds the help window open.
  ui->WebBrowserTop->PreparePage();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  N1 = PopupMenu1->addAction(QStringLiteral("刷新"));
  N1->setObjectName(QStringLiteral("N1"));
  N3 = PopupMenu1->addAction(QStringLiteral("默认打开"));
  N3->setObjectName(QStringLiteral("N3"));
  N2 = PopupMenu1->addAction(QStringLiteral("用记事本打开"));
  N2->setObjectName(QStringLiteral("N2"));

  FindDialog1 = new FindDialog(this);
  FindDialog1->setObjectName(QStringLiteral("FindDialog1"));

  m_banner = std::make_unique<BannerStrip>(*this, *ui->WebBrowserTop, *ui->LbRollers, *ui->LbRollers2);
  TimerFirstRun = m_banner->firstRun;
  TimerRoll = m_banner->roll;
  TimerRunAvert = m_banner->reload;
  TimerCheckTopBrowser = m_banner->checkTop;

  InstallWindowFrame(this, 11, QStringLiteral("Panel2"));
  BindEvents();
  FormCreate();
}

TMainForm::~TMainForm() {
  m_destroying = true;
  FormDestroy();
  // The replace pane deletes the memos after this object's members are gone; a change
  // they make on the way out must not reach the text cache.
  for (const Pair& pair : m_pairs)
    for (QObject* memo : {static_cast<QObject*>(pair.findMemo), static_cast<QObject*>(pair.replaceMemo)})
      if (memo) memo->disconnect(this);
}

void TMainForm::BindEvents() {
  connect(ui->BtnSelectDir, &QToolButton::clicked, this, &TMainForm::BtnSelectDirClick);
  connect(ui->BtnOpenDir, &QToolButton::clicked, this, &TMainForm::BtnOpenDirClick);
  connect(ui->BtnOpenFocusPath, &QToolButton::clicked, this, &TMainForm::BtnOpenFocusPathClick);
  connect(ui->BtnOpenBakPath, &QToolButton::clicked, this, &TMainForm::BtnOpenBakPathClick);
  // A check box's click handler runs on every change of its state, by the user or not.
  connect(ui->cbBackupWhenTransfter, &QCheckBox::toggled, this, &TMainForm::cbBackupWhenTransfterClick);
  connect(ui->CbCover, &QCheckBox::toggled, this, &TMainForm::CbCoverClick);

  connect(ui->BtnDavaVozevor, &QToolButton::clicked, this, &TMainForm::BtnDavaVozevorClick);
  connect(ui->BtnDirDavaVozevor, &QToolButton::clicked, this, &TMainForm::BtnDirDavaVozevorClick);
  connect(ui->BtnBatchReturn, &QToolButton::clicked, this, &TMainForm::BtnBatchReturnClick);
  connect(ui->BtnPiPeiDir, &QToolButton::clicked, this, &TMainForm::Button3Click);
  connect(ui->BtnDefaultExt, &QToolButton::clicked, this, &TMainForm::BtnDefaultExtClick);
  connect(ui->BtnReplaceFileName, &QToolButton::clicked, this, &TMainForm::BtnRepalceFileNameClick);
  connect(ui->BtnRplaceNameOfDIR, &QToolButton::clicked, this, &TMainForm::BtnBtnRplaceNameOfDIRClick);

  connect(ui->SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
  connect(FindDialog1, &FindDialog::Find, this, [this] { FindDialog1Find(FindDialog1); });

  connect(ui->BtnHelpDoc, &QToolButton::clicked, this, &TMainForm::BtnHelpDocClick);
  connect(ui->BtnAboutus, &QToolButton::clicked, this, &TMainForm::SpeedButton5Click);
  connect(ui->BtnClose, &QToolButton::clicked, this, &TMainForm::BtnCloseClick);

  connect(N1, &QAction::triggered, this, &TMainForm::N1Click);
  connect(N3, &QAction::triggered, this, &TMainForm::LbDocListDblClick);
  connect(N2, &QAction::triggered, this, &TMainForm::N2Click);
  connect(ui->LbDocList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(ui->LbDocList->viewport()->mapToGlobal(pos)); });
  connect(ui->LbDocList, &QListWidget::clicked, this, &TMainForm::LbDocListClick);
  connect(ui->LbDocList, &QListWidget::currentRowChanged, this, &TMainForm::LbDocListCaretMoved);

  // Picking a tab, the current one included, ends the state without an active tab.
  connect(ui->PageControl1->tabBar(), &QTabBar::tabBarClicked, this, &TMainForm::ShowAllPages);
  connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TMainForm::ShowAllPages);

  for (QObject* watched :
       std::initializer_list<QObject*>{ui->EdtPath, ui->EdtOutput, ui->LbDocList, ui->LbDocList->viewport(),
                                       ui->PageControl1->tabBar(), ui->SbReplaceText})
    watched->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void TMainForm::FormCreate() {
  DropErrors([&] {
    // Qt paints every widget through a back buffer, so the panels need no double
    // buffering of their own.
    FAppDir = files::programFolder();
    setWindowTitle(QStringLiteral("ZOQ文本批量代替1.5"));
    const int W = ui->SbReplaceText->width() / 2 - 20;
    LoadBitmapResource(m_tabStrip, QStringLiteral("toolbuttons"), QStringLiteral("bmp"));
    BuildPairs();
    FitPairs(W);
    CreateRollingLinkList();
    LoadSettings();
    RefreshFileList();
    move(10, 10);
    SetOuterSize(this, 960, 680);
    m_banner->start();
  });
}

void TMainForm::BuildPairs() {
  QWidget* pane = ui->SbReplaceTextContent;
  for (int i = 1; i <= kPairCount; ++i) {
    Pair& pair = m_pairs[i - 1];
    for (bool replace : {false, true}) {
      auto* box = new QGroupBox(replace ? QStringLiteral("代替的文本") : QStringLiteral("原来的文本"), pane);
      box->setObjectName(QStringLiteral("%1%2").arg(replace ? "ReplaceBox" : "FindBox").arg(i));
      auto* memo = new QPlainTextEdit(box);
      memo->setObjectName(QStringLiteral("%1%2").arg(replace ? "ReplaceMemo" : "FindMemo").arg(i));
      memo->setProperty("align", QStringLiteral("client"));
      memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setGeometry(replace ? 0 : 2, (i - 1) * kPairHeight, 0, kPairHeight);
      alignlayout::apply(box);
      box->show();
      const int slot = replace ? i + kPairCount : i;
      connect(memo, &QPlainTextEdit::textChanged, this, [this, slot] { m_memoText[slot - 1].reset(); });
      (replace ? pair.replaceBox : pair.findBox) = box;
      (replace ? pair.replaceMemo : pair.findMemo) = memo;
    }
  }
}

// Only the widths and the replacement boxes' left follow the pane.
void TMainForm::FitPairs(int W) {
  int right = 0;
  for (int i = 1; i <= kPairCount; ++i) {
    FindBox(i)->resize(W, FindBox(i)->height());
    ReplaceBox(i)->setGeometry(W + 10, ReplaceBox(i)->y(), W, ReplaceBox(i)->height());
    right = std::max(right, ReplaceBox(i)->geometry().right() + 1);
  }
  // The pane scrolls over what does not fit in it.
  ui->SbReplaceTextContent->setMinimumSize(std::max(right, 0),
                                           ReplaceBox(kPairCount)->geometry().bottom() + 1);
}

void TMainForm::FormShow() {
  DropErrors([] {
    if (!ShowHelpDocWhenRun || !FrmHelp) return;
    FrmHelp->CbAutoRunHelpDoc()->setChecked(ShowHelpDocWhenRun);
    FrmHelp->ShowModal();
  });
}

void TMainForm::FormResize() {
  DropErrors([&] {
    if (!ReplaceBox(kPairCount)) return;
    const int W = ui->SbReplaceText->width() / 2 - 20;
    FitPairs(W);
    RefitBanner();
  });
}

void TMainForm::PageControl1DrawTab(QPainter& canvas, int, const QRect&, bool) {
  DropErrors([&] {
    if (!m_tabStrip.isNull()) canvas.drawPixmap(0, 0, m_tabStrip);
  });
}

void TMainForm::LoadBitmapResource(QPixmap& Bitmap, const QString& ResName, const QString& ResType) {
  DropErrors([&] {
    QPixmap picture;
    if (picture.loadFromData(resource::find(ResName, ResType), "BMP")) Bitmap = picture;
  });
}

void TMainForm::FormCloseQuery(bool& CanClose) { CanClose = true; }

void TMainForm::BtnCloseClick() {
  DropErrors([&] { close(); });
}

void TMainForm::FormDestroy() {
  DropErrors([&] {
    hide();
    m_banner->stop();
    FreeRollingLinkList();
  });
  DropErrors([&] {
    SaveSettings();
    OpenExitPage();
  });
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Sent before the window is mapped, so a modal window opened here comes up first.
  if (!event->spontaneous()) FormShow();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool CanClose = true;
  DropErrors([&] { FormCloseQuery(CanClose); });
  event->setAccepted(CanClose);
}

// ---------------------------------------------------------------------------
// Pairs, output pane, status strip, file list: what the batches read and report

const TMainForm::Pair* TMainForm::PairAt(int pair) const {
  return pair >= 1 && pair <= kPairCount ? &m_pairs[pair - 1] : nullptr;
}

QPlainTextEdit* TMainForm::FindMemo(int pair) const {
  return PairAt(pair) ? PairAt(pair)->findMemo : nullptr;
}

QPlainTextEdit* TMainForm::ReplaceMemo(int pair) const {
  return PairAt(pair) ? PairAt(pair)->replaceMemo : nullptr;
}

QGroupBox* TMainForm::FindBox(int pair) const { return PairAt(pair) ? PairAt(pair)->findBox : nullptr; }

QGroupBox* TMainForm::ReplaceBox(int pair) const { return PairAt(pair) ? PairAt(pair)->replaceBox : nullptr; }

QPlainTextEdit* TMainForm::PairMemo(int slot) const {
  return slot > kPairCount ? ReplaceMemo(slot - kPairCount) : FindMemo(slot);
}

// The batch loops ask for all six texts at every file; each memo's text is converted
// once and kept until the memo changes (or the code page does).
const TMainForm::MemoTextCache& TMainForm::CachedMemoText(int slot) const {
  std::optional<MemoTextCache>& cached = m_memoText[slot - 1];
  if (!cached || cached->codePage != codepage::systemCodePage()) {
    const std::optional<MemoOrigin>& origin = m_pairFiles[slot - 1].origin;
    bool lost = false;
    std::string text = MemoText(*PairMemo(slot), origin ? &*origin : nullptr, &lost);
    cached = MemoTextCache{codepage::systemCodePage(), std::move(text), lost};
  }
  return *cached;
}

std::string TMainForm::findText(int pair) {
  return FindMemo(pair) ? CachedMemoText(pair).text : std::string();
}

std::string TMainForm::replaceText(int pair) {
  return ReplaceMemo(pair) ? CachedMemoText(pair + kPairCount).text : std::string();
}

int TMainForm::itemCount() { return ui->LbDocList->count(); }

bool TMainForm::itemSelected(int index) {
  const QListWidgetItem* item = ui->LbDocList->item(index);
  return item && item->isSelected();
}

std::string TMainForm::itemText(int index) {
  const QListWidgetItem* item = ui->LbDocList->item(index);
  return item ? item->data(kNameRole).toByteArray().toStdString() : std::string();
}

int TMainForm::ListCaretIndex() const { return ui->LbDocList->currentRow(); }

void TMainForm::clearOutput() { m_output->clear(); }

void TMainForm::setStatus(std::string_view text) { ui->LbHint->setText(toQString(text)); }

void TMainForm::SetProgressVisible(bool visible) { ui->ProgressBar1->setVisible(visible); }

void TMainForm::progressStep() {
  QProgressBar* bar = ui->ProgressBar1;
  const int range = bar->maximum() - bar->minimum();
  int next = bar->value() + 10;
  if (next > bar->maximum() && range > 0) next = bar->minimum() + (next - bar->maximum()) % range;
  // setValue paints at once; with four steps a file that would cost more than the
  // files themselves. Re-enabling updates schedules one ordinary paint instead.
  bar->setUpdatesEnabled(false);
  bar->setValue(next);
  bar->setUpdatesEnabled(true);
}

int TMainForm::ActiveTabIndex() const { return m_noActiveTab ? -1 : ui->PageControl1->currentIndex(); }

void TMainForm::SetActiveTabIndex(int index) {
  if (index >= 0 && index < ui->PageControl1->count()) {
    ui->PageControl1->setCurrentIndex(index);
    ShowAllPages();
    return;
  }
  // A tab widget always has a current page; with no tab active none of them shows.
  m_noActiveTab = true;
  if (auto* pages = ui->PageControl1->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
    pages->hide();
}

void TMainForm::ShowAllPages() {
  if (!m_noActiveTab) return;
  m_noActiveTab = false;
  if (auto* pages = ui->PageControl1->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
    pages->show();
}

// ---------------------------------------------------------------------------
// Settings file and pair files

void TMainForm::LoadSettings() {
  DropErrors([&] {
    if (!FIni) FIni = std::make_unique<profile::IniFile>(FAppDir + "defualt.ini");
    const std::string base = files::homeFolder() + "ZOQSoft/DavaVozevor/";
    const SettingKeys& k = kSettingKeys;
    const std::pair<QLineEdit*, std::pair<SettingKey, std::string>> texts[] = {
        {ui->EdtPath, {k.sourceFolder, base + "source/"}},
        {ui->EdtOutput, {k.outputFolder, base + "output/"}},
        {ui->EdtBackupPath, {k.backupFolder, base + "bak/"}},
        {ui->EditOldFileName, {k.oldFileName, ""}},
        {ui->EditNewFileName, {k.newFileName, ""}},
        {ui->EdtEXT, {k.extensions, std::string(kDefaultExtensions)}},
    };
    for (const auto& [field, key] : texts)
      SetFieldText(field, FIni->ReadString(key.first.section, key.first.name, key.second));
    ui->cbBackupWhenTransfter->setChecked(FIni->ReadBool(k.backupFirst.section, k.backupFirst.name, false));
    ui->CbCover->setChecked(FIni->ReadBool(k.outputIsSource.section, k.outputIsSource.name, false));
    SetActiveTabIndex(FIni->ReadInteger(k.batchType.section, k.batchType.name, 0));
    ShowHelpDocWhenRun = FIni->ReadBool(k.showHelp.section, k.showHelp.name, true);
    // In the order find 1, replacement 1, find 2, ...: a file that cannot be read ends
    // the load there.
    for (int i = 1; i <= kPairCount; ++i) {
      for (const int slot : {i, i + kPairCount}) {
        const std::string path = PairFile(FAppDir, slot);
        PairFileState& state = m_pairFiles[slot - 1];
        if (files::fileExists(path)) state.origin = LoadMemoText(*PairMemo(slot), files::readFile(path));
        state.reached = true;
      }
    }
    FCurDir = AbsoluteOnly(FieldText(ui->EdtPath));
    // The refill that follows the load puts the caret there.
    FListIndex = FIni->ReadInteger(k.listIndex.section, k.listIndex.name, 0);
  });
}

void TMainForm::SaveSettings() {
  DropErrors([&] {
    if (!FIni) return;
    const SettingKeys& k = kSettingKeys;
    for (const auto& [key, field] :
         {std::pair{k.sourceFolder, ui->EdtPath}, std::pair{k.outputFolder, ui->EdtOutput},
          std::pair{k.oldFileName, ui->EditOldFileName}, std::pair{k.newFileName, ui->EditNewFileName},
          std::pair{k.extensions, ui->EdtEXT}})
      FIni->WriteString(key.section, key.name, SettingsText(field));
    FIni->WriteBool(k.backupFirst.section, k.backupFirst.name, ui->cbBackupWhenTransfter->isChecked());
    FIni->WriteBool(k.outputIsSource.section, k.outputIsSource.name, ui->CbCover->isChecked());
    FIni->WriteString(k.backupFolder.section, k.backupFolder.name, SettingsText(ui->EdtBackupPath));
    FIni->WriteInteger(k.batchType.section, k.batchType.name, ActiveTabIndex());
    FIni->WriteBool(k.showHelp.section, k.showHelp.name, ShowHelpDocWhenRun);
    for (int i = 1; i <= kPairCount; ++i) {
      for (const int slot : {i, i + kPairCount})
        if (m_pairFiles[slot - 1].reached)
          files::saveFile(PairFile(FAppDir, slot), CachedMemoText(slot).text);
    }
    FIni->WriteInteger(k.listIndex.section, k.listIndex.name, ListCaretIndex());
  });
}

// ---------------------------------------------------------------------------
// Source folder and file list

void TMainForm::RefreshFileList() {
  DropErrors([&] {
    if (FCurDir.empty()) return;
    if (!files::folderExists(FCurDir)) files::createFolders(FCurDir);
    std::vector<std::string> found;
    ListFolderFiles(FCurDir + "/", found);
    struct Name {
      std::string bytes;
      QString shown;
    };
    std::vector<Name> names;
    names.reserve(found.size());
    for (const std::string& path : found) {
      std::string bare = path.substr(path.rfind('/') + 1);
      QString shown = pathToQString(bare);
      names.push_back({std::move(bare), std::move(shown)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&](const Name& a, const Name& b) {
      const int order = collator.compare(a.shown, b.shown);
      return order != 0 ? order < 0 : a.bytes < b.bytes;
    });

    QListWidget* list = ui->LbDocList;
    m_refilling = true;
    list->clear();
    for (const Name& name : names) {
      // The raw name goes in before the item joins the list: data set on an item
      // already in the list makes the list look for it, which for tens of thousands of
      // files stands the window still for seconds.
      auto* item = new QListWidgetItem(name.shown);
      item->setData(kNameRole, QByteArray::fromStdString(name.bytes));
      list->addItem(item);
    }
    // The caret goes to the saved index, or stays on the first file when the index is
    // outside the list; nothing is selected, the old items having gone with their
    // selection.
    const int caret =
        FListIndex >= 0 && FListIndex < list->count() ? FListIndex : (list->count() > 0 ? 0 : -1);
    list->setCurrentRow(caret, QItemSelectionModel::NoUpdate);
  });
  // Also after an error: the caret's moves count again from here on.
  m_refilling = false;
}

std::string TMainForm::GetSourceFolder() {
  try {
    FCurDir = AbsoluteOnly(NormalizeFolderPath(FieldText(ui->EdtPath)));
    const std::string drive = ExtractFileDrive(FCurDir);
    if (!DriveExists(drive)) {
      msgbox::ShowMessage(
          toQString(CodePageText("磁盘") + drive + CodePageText("不存在，请重选择一个路径。")));
      ui->EdtPath->setFocus();
      return {};
    }
    if (!files::folderExists(FCurDir)) files::createFolders(FCurDir);
    return FCurDir;
  } catch (...) {
    DropErrors([&] {
      msgbox::ShowMessage(QStringLiteral("请选择一个合法的文件夹名称"));
      ui->EdtPath->setFocus();
    });
    return {};
  }
}

void TMainForm::BtnOpenDirClick() {
  DropErrors([&] {
    const std::string folder = GetSourceFolder();
    if (!folder.empty()) OpenFolderInExplorer(folder);
  });
}

void TMainForm::BtnSelectDirClick() {
  DropErrors([&] {
    if (!FrmDirSelect) FrmDirSelect = new TFrmDirSelect(this);
    const std::string typed = FieldText(ui->EdtPath);
    if (files::folderExists(typed)) DropErrors([&] { FrmDirSelect->SetPath(typed); });
    FrmDirSelect->exec();
    if (FrmDirSelect->SelectedPath.empty()) return;
    FCurDir = FrmDirSelect->SelectedPath;
    SetFieldText(ui->EdtPath, FCurDir);
    RefreshFileList();
  });
}

void TMainForm::EdtPathKeyDown(int Key) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return;
  msgbox::ReportErrors([&] {
    FCurDir = AbsoluteOnly(std::string(TrimControlChars(FieldText(ui->EdtPath))));
    RefreshFileList();
    if (ui->CbCover->isChecked()) ui->EdtOutput->setText(ui->EdtPath->text());
  });
}

void TMainForm::EdtPathExit() {
  DropErrors([&] {
    FCurDir = AbsoluteOnly(std::string(TrimControlChars(FieldText(ui->EdtPath))));
    if (files::folderExists(FCurDir)) {
      RefreshFileList();
    } else {
      msgbox::ShowMessage(QStringLiteral("请输入一个合法的路径"));
      ui->EdtPath->setFocus();
    }
    if (ui->CbCover->isChecked()) ui->EdtOutput->setText(ui->EdtPath->text());
  });
}

void TMainForm::LbDocListClick() {
  DropErrors([&] {
    const int caret = ListCaretIndex();
    if (caret < 0) return;
    const std::string path = NormalizeFolderPath(FieldText(ui->EdtPath)) + itemText(caret);
    ui->GbHint->setTitle(QStringLiteral("当前文件：%1").arg(pathToQString(path)));
    m_output->setText(files::readFile(path));
  });
}

// Every caret move but a refill's own placement and a mouse press (whose click follows).
void TMainForm::LbDocListCaretMoved() {
  if (m_refilling || m_mouseOnList) return;
  LbDocListClick();
}

void TMainForm::LbDocListDblClick() {
  msgbox::ReportErrors([&] {
    const int caret = ListCaretIndex();
    if (caret < 0) return;
    OpenPathOrUrl(FCurDir + "/" + itemText(caret));
  });
}

void TMainForm::LbDocListKeyDown(int Key) {
  if (Key != Qt::Key_F5) return;
  DropErrors([&] {
    FCurDir = AbsoluteOnly(NormalizeFolderPath(FieldText(ui->EdtPath)));
    RefreshFileList();
  });
}

void TMainForm::N1Click() {
  DropErrors([&] { RefreshFileList(); });
}

void TMainForm::N2Click() {
  DropErrors([&] {
    const int caret = ListCaretIndex();
    if (caret < 0) {
      msgbox::ShowMessage(QStringLiteral("请选择一个文件"));
      ui->LbDocList->setFocus();
      return;
    }
    shell::openInTextEditor(FCurDir + "/" + itemText(caret));
  });
}

void TMainForm::CbCoverClick() {
  msgbox::ReportErrors([&] {
    if (ui->CbCover->isChecked()) SetFieldText(ui->EdtOutput, NormalizeFolderPath(FieldText(ui->EdtPath)));
  });
}

void TMainForm::EdtOutputExit() {
  DropErrors([&] { ui->CbCover->setChecked(false); });
}

void TMainForm::EdtOutputKeyDown(int Key) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return;
  DropErrors([&] { ui->CbCover->setChecked(false); });
}

void TMainForm::BtnOpenBakPathClick() {
  DropErrors([&] {
    const std::string folder = FolderOfField(FieldText(ui->EdtBackupPath));
    if (!folder.empty() && files::folderExists(folder)) OpenFolderInExplorer(folder);
  });
}

void TMainForm::BtnOpenFocusPathClick() {
  DropErrors([&] {
    const std::string folder = FieldText(ui->EdtOutput);
    if (!FolderOfField(folder).empty() && files::folderExists(folder)) OpenFolderInExplorer(folder);
  });
}

// Shift without Ctrl selects the range from the anchor to the item and nothing else,
// also after Ctrl has added items; the list box itself would keep those. Clearing the
// selection first leaves the list only the range to select.
void TMainForm::ExtendFromAnchorOnly(Qt::KeyboardModifiers modifiers) {
  if ((modifiers & Qt::ShiftModifier) && !(modifiers & Qt::ControlModifier))
    ui->LbDocList->selectionModel()->clearSelection();
}

// A field is left when the focus moves to another control of this window; the window
// losing the activation (a message box, another program) or a popup does not count.
bool TMainForm::LeavesField(const QEvent* event) const {
  if (m_destroying || !isVisible()) return false;
  switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::NoFocusReason:
      return false;
    default:
      return true;
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The tab page is laid out after the window's own resize (and only once shown), so
  // the pairs follow the pane's size, not just the window's.
  if (watched == ui->SbReplaceText) {
    if (type == QEvent::Resize) FormResize();
    return false;
  }
  if (watched == ui->PageControl1->tabBar()) {
    if (type != QEvent::Paint) return false;
    // The tab row shows the tab-strip picture instead of the tabs and their captions.
    auto* bar = ui->PageControl1->tabBar();
    QPainter canvas(bar);
    for (int i = 0; i < bar->count(); ++i)
      PageControl1DrawTab(canvas, i, bar->tabRect(i), i == bar->currentIndex());
    return true;
  }
  if (watched == ui->LbDocList->viewport()) {
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
      return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // The right button only opens the popup menu; caret and selection stay.
    if (mouse->button() == Qt::RightButton) return true;
    if (mouse->button() != Qt::LeftButton) return false;
    m_mouseOnList = type != QEvent::MouseButtonRelease;
    if (type == QEvent::MouseButtonPress) {
      ui->LbDocList->setFocus(Qt::MouseFocusReason);
      ExtendFromAnchorOnly(mouse->modifiers());
    }
    if (type == QEvent::MouseButtonDblClick) LbDocListDblClick();
    return false;
  }
  if (type == QEvent::KeyPress) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    if (watched == ui->EdtPath) EdtPathKeyDown(key);
    if (watched == ui->EdtOutput) EdtOutputKeyDown(key);
    if (watched == ui->LbDocList) {
      if (IsNavigationKey(key)) ExtendFromAnchorOnly(static_cast<const QKeyEvent*>(event)->modifiers());
      LbDocListKeyDown(key);
    }
  } else if (type == QEvent::FocusOut && LeavesField(event)) {
    if (watched == ui->EdtPath) EdtPathExit();
    if (watched == ui->EdtOutput) EdtOutputExit();
  }
  return false;
}

// ---------------------------------------------------------------------------
// Output pane

void TMainForm::SpeedButton1Click() {
  FFindPos = 0;
  DropErrors([&] { FindDialog1->Execute(); });
}

void TMainForm::FindDialog1Find(FindDialog* Sender) {
  msgbox::ReportErrors([&] {
    FindDialog::Options options = Sender->options();
    const QString shown = Sender->FindText();
    const std::string find = fromControlText(shown);
    const PaneSearchResult result =
        SearchPane(m_output->text(), find, FFindPos, options.testFlag(FindDialog::FindNext));
    options.setFlag(FindDialog::FindNext, result.findNext);
    Sender->setOptions(options);
    FFindPos = result.findPos;
    if (FFindPos > 0) {
      m_output->selectBytes(static_cast<std::size_t>(FFindPos - 1), find.size());
      activateWindow();
      ui->MemoHint->setFocus();
      return;
    }
    const QString quoted = QLatin1Char('"') + shown + QLatin1Char('"');
    msgbox::ShowError((result.findNext ? QStringLiteral("There are no further occurences of ")
                                       : QStringLiteral("Could not find ")) +
                      quoted + QStringLiteral(" in Memo1."));
  });
}

// ---------------------------------------------------------------------------
// Batches

template <class F>
void TMainForm::RunOperation(F&& body) {
  const OperationLock lock;
  if (!lock) return;
  m_sinceEvents.invalidate();  // the first file of every operation lets events run
  DropErrors(body);
  DropErrors([&] { m_output->flush(); });
}

void TMainForm::BtnDavaVozevorClick() {
  RunOperation([&] {
    SetProgressVisible(true);
    std::optional<std::string> backupFolder;
    if (!TakeBackupFolder(backupFolder, ResolveBackupFolder)) return;
    FCurDir = FolderOfField(FieldText(ui->EdtPath));
    BatchResult result{true, 0};
    if (!FCurDir.empty()) result = ReplaceSelectedFiles(*this, FCurDir, backupFolder);
    if (!result.finished) return;
    FLastBatchMode = 1;
    setStatus(EndStatus(BatchDoneStatus, BatchFailedStatus, result.failed));
    SetProgressVisible(false);
    LbDocListClick();
  });
}

void TMainForm::cbBackupWhenTransfterClick() {
  DropErrors([&] {
    if (!ui->cbBackupWhenTransfter->isChecked()) FLastBatchMode = 0;
  });
}

void TMainForm::BtnDefaultExtClick() {
  DropErrors([&] { ui->EdtEXT->setText(toQString(kDefaultExtensions)); });
}

void TMainForm::BtnDirDavaVozevorClick() {
  RunOperation([&] {
    SetProgressVisible(true);
    std::optional<std::string> backupFolder;
    if (!TakeBackupFolder(backupFolder, ResolveTreeBackupFolder)) return;
    FCurDir = FolderOfField(FieldText(ui->EdtPath));
    const BatchResult result = ReplaceFolderTree(*this, FCurDir, FieldText(ui->EdtEXT), backupFolder);
    if (!result.finished) return;
    FLastBatchMode = 2;
    setStatus(EndStatus(BatchDoneStatus, BatchFailedStatus, result.failed));
    SetProgressVisible(false);
  });
}

void TMainForm::BtnBatchReturnClick() {
  RunOperation([&] {
    if (FLastBatchMode == 0) {
      msgbox::ShowMessage(QStringLiteral("没有任何需要恢复 的文件"));
      return;
    }
    if (!msgbox::AskYesNo(QStringLiteral("确认要回复到原来的文件吗？"), QStringLiteral("文件恢复"))) return;
    SetProgressVisible(true);
    const std::optional<std::string> backupFolder = ResolveBackupFolder(FieldText(ui->EdtBackupPath));
    if (!backupFolder) {
      AskForBackupFolder();
      return;
    }
    if (FLastBatchMode == 1) {
      RestoreSelectedFiles(*backupFolder);
    } else {
      RestoreFolderFiles(*backupFolder);
    }
    SetProgressVisible(false);
  });
}

void TMainForm::RestoreSelectedFiles(const std::string& BackupDir) {
  DropErrors([&] {
    FCurDir = FolderOfField(FieldText(ui->EdtPath));
    if (!FCurDir.empty()) ::RestoreSelectedFiles(*this, FCurDir, BackupDir);
  });
}

void TMainForm::RestoreFolderFiles(const std::string& BackupDir) {
  DropErrors([&] {
    FCurDir = FolderOfField(FieldText(ui->EdtPath));
    if (!FCurDir.empty()) ::RestoreFolderFiles(*this, FCurDir, FieldText(ui->EdtEXT), BackupDir);
  });
}

void TMainForm::AskForBackupFolder() {
  msgbox::ShowMessage(Utf8Text(NoBackupFolderMessage));
  ui->EdtBackupPath->setFocus();
}

bool TMainForm::TakeBackupFolder(std::optional<std::string>& folder, BackupFolderRule rule) {
  folder.reset();
  if (!ui->cbBackupWhenTransfter->isChecked()) return true;
  folder = rule(FieldText(ui->EdtBackupPath));
  if (folder) return true;
  AskForBackupFolder();
  return false;
}

void TMainForm::BtnRepalceFileNameClick() {
  RunOperation([&] {
    const BatchResult result =
        RenameFolderFiles(*this, FCurDir, FieldText(ui->EditOldFileName), FieldText(ui->EditNewFileName));
    if (!result.finished) return;
    RefreshFileList();
    ShowRenameFailures(result);
  });
}

void TMainForm::BtnBtnRplaceNameOfDIRClick() {
  RunOperation([&] {
    const BatchResult result =
        RenameTreeFiles(*this, FCurDir, FieldText(ui->EdtEXT), FieldText(ui->EditOldFileName),
                        FieldText(ui->EditNewFileName));
    if (!result.finished) return;
    RefreshFileList();
    ShowRenameFailures(result);
  });
}

void TMainForm::Button3Click() {
  RunOperation([&] {
    FCurDir = FolderOfField(FieldText(ui->EdtPath));
    const std::vector<CollectedFile> batch = CollectTree(FCurDir, FieldText(ui->EdtEXT));
    std::optional<std::string> backupFolder;
    if (!TakeBackupFolder(backupFolder, ResolveBackupFolder)) return;
    if (PatternReplaceFiles(*this, batch, backupFolder).finished) setStatus(CodePageText(PatternDoneStatus));
  });
}

// The renames write no status of their own; only failed moves are worth one.
void TMainForm::ShowRenameFailures(const BatchResult& result) {
  if (result.failed > 0) setStatus(EndStatus({}, RenameFailedStatus, result.failed));
}

// What only the batch loops ask and report.
bool TMainForm::pairRepresentable(int pair) {
  return FindMemo(pair) && ReplaceMemo(pair) && !CachedMemoText(pair).lost &&
         !CachedMemoText(pair + kPairCount).lost;
}
void TMainForm::addOutputLine(std::string_view line) { m_output->queueLine(line); }
void TMainForm::processEvents() {
  // Pending events run between files, but at most every 50 ms: painting the pane and the
  // status line after each of many small files would take longer than the files, and
  // 50 ms leaves room for one file before the window has to answer again.
  if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 50) return;
  m_output->flush();
  QCoreApplication::processEvents();
  m_sinceEvents.start();
}

// ---------------------------------------------------------------------------
// Banner and rolling links

// Fires once, about a second after start, also while the help window holds the start.
void TMainForm::TimerFirstRunTimer() {
  DropErrors([&] {
    TimerFirstRun->stop();
    QCoreApplication::processEvents();
    NavigateBanner(*ui->WebBrowserTop, BannerPage::First);
  });
}

void TMainForm::TimerRunAvertTimer() {
  try {
    NavigateBannerForTick(*ui->WebBrowserTop, DrawBannerTick());
  } catch (...) {
    DropErrors([&] { TimerRunAvert->stop(); });
  }
}

void TMainForm::TimerRollTimer() {
  try {
    TurnRollingLabels(*ui->LbRollers, *ui->LbRollers2);
  } catch (...) {
    DropErrors([&] { TimerRoll->stop(); });
  }
}

// Every completion, the top page's or a frame's, judges the top page again; the links
// are read from the first one only, whatever that reading finds.
void TMainForm::WebBrowserTopNavigateComplete2() {
  DropErrors([&] {
    CheckBannerPage(*ui->WebBrowserTop, ui->SbAvert->width(), ui->SbAvert->height());
    BannerNavigated = true;
    if (!RollingLinksLoaded) {
      LoadRollingLinks(*ui->WebBrowserTop);
      RollingLinksLoaded = true;
    }
  });
}

void TMainForm::RefitBanner() {
  RefitBannerBrowser(*ui->WebBrowserTop, BannerNavigated, ui->SbAvert->width(), ui->SbAvert->height());
}

void TMainForm::OpenExitPage() { ::OpenExitPage(*ui->WebBrowserTop, WebServerUrl(kHomePagePath)); }

void TMainForm::LbRollersMouseDown(QLabel* Sender) {
  DropErrors([&] { OpenRollingLabelTarget(*Sender); });
}

void TMainForm::LbRollersMouseEnter(QLabel* Sender) {
  DropErrors([&] { SetRollingLabelLook(*Sender, true); });
}

void TMainForm::LbRollersMouseLeave(QLabel* Sender) {
  DropErrors([&] { SetRollingLabelLook(*Sender, false); });
}

// ---------------------------------------------------------------------------
// Help and about windows

void TMainForm::BtnHelpDocClick() {
  DropErrors([] {
    if (FrmHelp) FrmHelp->Show();
  });
}

void TMainForm::SpeedButton5Click() {
  DropErrors([] {
    if (FrmVersion) FrmVersion->Show();
  });
}
