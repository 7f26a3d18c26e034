#pragma once
// The folder picker: a modal window with a folder tree, a path field and a new-folder
// button. Its result is SelectedPath, empty unless this opening ended with a confirm.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TFrmDirSelect;
}

class TFormAddPath;

class TFrmDirSelect final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY(TFrmDirSelect)

 public:
  explicit TFrmDirSelect(QWidget* owner);
  ~TFrmDirSelect() override;

  // The tree's path taken by the confirm of the latest opening, as the file system's bytes.
  std::string SelectedPath;

  // The tree's Path: the selected folder, "" when none is selected.
  std::string Path() const;
  // Selects the folder and opens the tree down to it; false when it names no folder.
  bool SetPath(const std::string& path);

  // Shows the picker modally; SelectedPath is empty at the start of every opening.
  int exec() override;

 private:
  void BtnConfirmClick();
  void BtnCancelClick();
  void BtnAddPathClick();
  void ShellTreeView1KeyDown();
  void ShellTreeView1MouseDown();
  void EdtPathKeyDown();

  std::unique_ptr<Ui::TFrmDirSelect> ui;
  // The new-folder prompt, made on first use and kept for later openings.
  TFormAddPath* FormAddPath = nullptr;
};
