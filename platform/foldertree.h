#pragma once
// A tree of the file system's folders, rooted at "/", that follows changes on disk and
// renames a folder when its name is edited in place. Dot-folders are left out, as the
// file manager leaves them out, except on the way to a folder that was set as the path.
// Paths go in and out as the file system's bytes, whatever they show as. Key presses
// are reported before the tree moves, mouse presses and double-clicks after the tree
// has handled them.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <string>

class FolderModel;

class FolderTree final : public QTreeView {
  Q_OBJECT
  Q_DISABLE_COPY(FolderTree)

 public:
  explicit FolderTree(QWidget* parent = nullptr);

  // The selected folder as a path ("/" for the root); "" when nothing is selected.
  std::string Path() const;
  // Selects the folder and opens the tree down to it; false, with the selection left
  // as it was, when the text names no existing folder.
  bool SetPath(const std::string& path);
  // Reads the folders below the item again from disk; the item, the selection and the
  // scroll position stay. An invalid item stands for the whole tree.
  void Refresh(const QModelIndex& item);
  // The item shown at the top of the view; invalid when the tree is empty.
  QModelIndex TopItem() const;
  // The item that shows the folder; invalid while the tree does not show it.
  QModelIndex itemOf(const std::string& path) const;

 signals:
  void keyDown(QKeyEvent* event);
  void mouseDown(QMouseEvent* event);
  void dblClick(QMouseEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  FolderModel* m_model = nullptr;
  bool m_scrollOnShow = false;
};
