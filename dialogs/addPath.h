#pragma once
// The new-folder prompt: asks for a folder name and hands it back in FolderName;
// it creates nothing itself.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TFormAddPath;
}

class TFormAddPath final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY(TFormAddPath)

 public:
  explicit TFormAddPath(QWidget* owner);
  ~TFormAddPath() override;

  // True when the latest opening ended with the confirm of a non-empty name.
  bool Confirmed = false;
  // The name field's text as the file system's bytes, trimmed, as the latest confirm
  // took it.
  std::string FolderName;

  // Shows the prompt modally; Confirmed is false at the start of every opening.
  int exec() override;

 private:
  void BtnConfirmClick();
  void BtnCloseClick();
  void EdtNameKeyDown();

  std::unique_ptr<Ui::TFormAddPath> ui;
};
