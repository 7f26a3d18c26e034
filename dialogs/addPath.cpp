#include "addPath.h"

#include <string_view>

#include "common/bytetext.h"
#include "common/windowframe.h"
#include "common/windowlook.h"
#include "platform/msgbox.h"
#include "platform/outersize.h"
#include "platform/qtext.h"
#include "ui_addPath.h"

namespace {

// The prompt's handlers keep no catch-all of their own: an error ends the handler
// and shows its message in a box, and the prompt stays open.
template <class Handler>
auto reportingErrors(TFormAddPath* form, Handler handler) {
  return [form, handler] { msgbox::ReportErrors([&] { (form->*handler)(); }); };
}

}  // namespace

TFormAddPath::TFormAddPath(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFormAddPath>()) {
  ui->setupUi(this);
  move(285, 223);
  SetOuterSize(this, 303, 146);
  ui->Label1->setFont(SongTi(15, ui->Label1->font()));
  InstallWindowFrame(this);
  connect(ui->BtnConfirm, &QToolButton::clicked, this, reportingErrors(this, &TFormAddPath::BtnConfirmClick));
  connect(ui->BtnClose, &QToolButton::clicked, this, reportingErrors(this, &TFormAddPath::BtnCloseClick));
  connect(ui->EdtName, &QLineEdit::returnPressed, this, reportingErrors(this, &TFormAddPath::EdtNameKeyDown));
}

TFormAddPath::~TFormAddPath() = default;

int TFormAddPath::exec() {
  Confirmed = false;
  ui->EdtName->setFocus();
  return QDialog::exec();
}

void TFormAddPath::BtnConfirmClick() {
  FolderName = std::string(TrimControlChars(pathFromQString(ui->EdtName->text())));
  if (FolderName.empty()) {
    msgbox::ShowMessage(QStringLiteral("请输入一个文件夹"));
    Confirmed = false;
    ui->EdtName->setFocus();
    return;
  }
  Confirmed = true;
  accept();
}

void TFormAddPath::BtnCloseClick() {
  Confirmed = false;
  reject();
}

void TFormAddPath::EdtNameKeyDown() { BtnConfirmClick(); }
