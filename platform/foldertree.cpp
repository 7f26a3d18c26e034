#include "foldertree.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "files.h"
#include "qtext.h"

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this)) {
  // Dot-folders stay out of the tree as they do in the file manager; one typed or set
  // as the path is still shown.
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setReadOnly(false);
  m_model->setRootPath(QStringLiteral("/"));
  setModel(m_model);
  for (int column = 1; column < m_model->columnCount(); ++column) hideColumn(column);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setUniformRowHeights(true);
  expand(m_model->index(QStringLiteral("/")));
}

std::string FolderTree::Path() const {
  const QModelIndexList selected = selectedIndexes();
  if (selected.isEmpty()) return {};
  return fromQString(m_model->filePath(selected.first()));
}

bool FolderTree::SetPath(const std::string& path) {
  if (path.empty() || !files::folderExists(path)) return false;
  const QString absolute = QDir::cleanPath(QDir(toQString(path)).absolutePath());
  const QModelIndex item = m_model->index(absolute);
  if (!item.isValid() || !m_model->isDir(item)) return false;
  for (QModelIndex up = item.parent(); up.isValid(); up = up.parent()) expand(up);
  setCurrentIndex(item);
  scrollTo(item);
  return true;
}

QModelIndex FolderTree::TopItem() const { return indexAt(QPoint(1, 1)); }

void FolderTree::Refresh(const QModelIndex& item) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int scroll = verticalScrollBar()->value();
  refreshFolder(item.isValid() ? item : m_model->index(QStringLiteral("/")));
  verticalScrollBar()->setValue(scroll);
  QApplication::restoreOverrideCursor();
}

// The model lists a folder once and then relies on the file watcher; folders made
// since, which the watcher has not reported yet, are added here by asking for them.
void FolderTree::refreshFolder(const QModelIndex& folder) {
  // A folder the model has not listed yet is listed in full when it is opened.
  if (!folder.isValid() || m_model->canFetchMore(folder)) return;
  const QDir dir(m_model->filePath(folder));
  for (const QString& name : dir.entryList(m_model->filter())) m_model->index(dir.filePath(name));
  if (!isExpanded(folder)) return;
  for (int row = 0; row < m_model->rowCount(folder); ++row) refreshFolder(m_model->index(row, 0, folder));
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
