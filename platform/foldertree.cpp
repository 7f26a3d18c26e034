/*
 * Turns paths into items of a FolderModel and back, and keeps selection, expansion and scroll
 * position in step. Lookups go through FolderModel::absolutePath first, since indexOf takes
 * absolute paths. SetPath can run before the tree is shown; it then sets m_scrollOnShow, which the
 * next showEvent uses up.
 */
#include "foldertree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <utility>

#include "files.h"
#include "foldermodel.h"

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), m_model(new FolderModel(this)) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setUniformRowHeights(true);
  setModel(m_model);
  expand(itemOf("/"));
}

std::string FolderTree::Path() const {
  const QModelIndexList selected = selectedIndexes();
  if (selected.isEmpty()) return {};
  return m_model->pathOf(selected.first());
}

bool FolderTree::SetPath(const std::string& path) {
  if (path.empty() || !files::folderExists(path)) return false;
  const std::string absolute = FolderModel::absolutePath(path);
  // Has to come before indexOf, which finds listed folders alone: a path such as "/srv/.data"
  // needs its dot-folder let in first.
  m_model->showDotPath(absolute);
  const QModelIndex item = m_model->indexOf(absolute);
  if (!item.isValid()) return false;
  // Starts at the parent, so the folder itself is not expanded: "/usr/lib" opens "/usr", then "/".
  for (QModelIndex up = item.parent(); up.isValid(); up = up.parent()) expand(up);
  setCurrentIndex(item);
  scrollTo(item);
  m_scrollOnShow = !isVisible();
  return true;
}

QModelIndex FolderTree::TopItem() const { return indexAt(QPoint(1, 1)); }

QModelIndex FolderTree::itemOf(const std::string& path) const {
  return m_model->indexOf(FolderModel::absolutePath(path));
}

void FolderTree::Refresh(const QModelIndex& item) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int scroll = verticalScrollBar()->value();
  m_model->refresh(item);
  verticalScrollBar()->setValue(scroll);
  QApplication::restoreOverrideCursor();
}

void FolderTree::keyPressEvent(QKeyEvent* event) {
  emit keyDown(event);
  QTreeView::keyPressEvent(event);
}

void FolderTree::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  emit mouseDown(event);
}

void FolderTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  emit dblClick(event);
}

// A path set before the tree first shows was scrolled to in a view without its final
// size; once the window is laid out, the selected folder is brought into view again.
void FolderTree::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  // The exchange clears the flag, so hiding and showing the tree again keeps the user's scroll
  // position.
  if (!std::exchange(m_scrollOnShow, false)) return;
  // Runs from the event loop after this handler returns; with the tree as context, the call is
  // dropped if the tree is destroyed first.
  QTimer::singleShot(0, this, [this] {
    if (currentIndex().isValid()) scrollTo(currentIndex());
  });
}
