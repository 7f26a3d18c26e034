#include "dirselect.h"

#include "addPath.h"
#include "common/bytetext.h"
#include "common/windowframe.h"
#include "platform/editfield.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/outersize.h"
#include "platform/qtext.h"
#include "ui_dirselect.h"

TFrmDirSelect::TFrmDirSelect(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFrmDirSelect>()) {
  ui->setupUi(this);
  move(214, 180);
  SetOuterSize(this, 421, 363);
  ShowStartWhenUnfocused(ui->EdtPath);
  InstallWindowFrame(this);
  connect(ui->BtnConfirm, &QToolButton::clicked, this, &TFrmDirSelect::BtnConfirmClick);
  connect(ui->BtnCancel, &QToolButton::clicked, this, &TFrmDirSelect::BtnCancelClick);
  connect(ui->BtnAddPath, &QToolButton::clicked, this, &TFrmDirSelect::BtnAddPathClick);
  connect(ui->ShellTreeView1, &FolderTree::dblClick, this, &TFrmDirSelect::BtnConfirmClick);
  connect(ui->ShellTreeView1, &FolderTree::keyDown, this, &TFrmDirSelect::ShellTreeView1KeyDown);
  connect(ui->ShellTreeView1, &FolderTree::mouseDown, this, &TFrmDirSelect::ShellTreeView1MouseDown);
  connect(ui->EdtPath, &QLineEdit::returnPressed, this, &TFrmDirSelect::EdtPathKeyDown);
}

TFrmDirSelect::~TFrmDirSelect() = default;

std::string TFrmDirSelect::Path() const { return ui->ShellTreeView1->Path(); }

bool TFrmDirSelect::SetPath(const std::string& path) { return ui->ShellTreeView1->SetPath(path); }

int TFrmDirSelect::exec() {
  SelectedPath.clear();
  return QDialog::exec();
}

void TFrmDirSelect::BtnConfirmClick() {
  DropErrors([&] {
    const std::string path = Path();
    if (IsBlankText(path)) {
      msgbox::ShowMessage(QStringLiteral("请选择一个路径"));
      return;
    }
    SelectedPath = path;
    accept();
  });
}

void TFrmDirSelect::BtnCancelClick() {
  DropErrors([&] { reject(); });
}

void TFrmDirSelect::BtnAddPathClick() {
  DropErrors([&] {
    if (!FormAddPath) FormAddPath = new TFormAddPath(this);
    FormAddPath->exec();
    if (!FormAddPath->Confirmed) return;
    // Without a selected folder there is nothing to make the folder in; the root is
    // not taken for it.
    const std::string parent = Path();
    if (IsBlankText(parent)) return;
    const std::string path = parent + "/" + FormAddPath->FolderName;
    files::createFolders(path);
    // A folder that could not be made cannot be selected: the tree stays as it was.
    if (!SetPath(path)) return;
    ui->ShellTreeView1->Refresh(ui->ShellTreeView1->TopItem());
  });
}

// Runs before the tree handles the key, so the field shows the folder selected
// before the key moved the selection.
void TFrmDirSelect::ShellTreeView1KeyDown() {
  DropErrors([&] { ui->EdtPath->setText(pathToQString(Path())); });
}

void TFrmDirSelect::ShellTreeView1MouseDown() {
  DropErrors([&] { ui->EdtPath->setText(pathToQString(Path())); });
}

void TFrmDirSelect::EdtPathKeyDown() {
  DropErrors([&] {
    const std::string folder = pathFromQString(ui->EdtPath->text()) + "/";
    if (files::folderExists(folder)) SetPath(folder);
  });
}
