#include "foldertree.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "files.h"
#include "qtext.h"

namespace {

QString absoluteFolder(const std::string& path) {
  return QDir::cleanPath(QDir(toQString(path)).absolutePath());
}

}  // namespace

// Hides the dot-folders of the file-system model, except those that a path set on the
// tree passes through.
class DotFolderFilter final : public QSortFilterProxyModel {
 public:
  explicit DotFolderFilter(QFileSystemModel* source) : QSortFilterProxyModel(source), m_source(source) {
    setSourceModel(source);
  }

  void showPath(const QString& absolute) {
    bool added = false;
    QString prefix;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
      prefix += u'/' + part;
      if (part.startsWith(u'.') && !m_shown.contains(prefix)) {
        m_shown.insert(prefix);
        added = true;
      }
    }
    if (added) invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QModelIndex item = m_source->index(row, 0, parent);
    return !m_source->fileName(item).startsWith(u'.') || m_shown.contains(m_source->filePath(item));
  }

 private:
  QFileSystemModel* m_source;
  QSet<QString> m_shown;
};

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setUniformRowHeights(true);
  installModel();
}

void FolderTree::installModel() {
  QFileSystemModel* old = m_model;
  QItemSelectionModel* oldSelection = selectionModel();
  m_model = new QFileSystemModel(this);
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
  m_model->setReadOnly(false);
  m_model->setRootPath(QStringLiteral("/"));
  m_filter = new DotFolderFilter(m_model);
  setModel(m_filter);
  for (int column = 1; column < m_filter->columnCount(); ++column) hideColumn(column);
  expand(itemOf("/"));
  if (old) {
    old->disconnect(this);
    old->deleteLater();  // takes its filter along
    if (oldSelection) oldSelection->deleteLater();
  }
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (std::string path = Path(); !path.empty()) m_lastSelected = std::move(path);
  });
  // When an opened chain of folders is deleted on disk, the model can take the late
  // reports about the vanished folders for the top of the tree: it drops "/" and puts
  // stray folders beside it. The top holds "/" alone, so any other change there means
  // the model is damaged; it is then built afresh.
  connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& parent) {
    if (!parent.isValid()) repairSoon();
  });
  connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
    if (!parent.isValid() && m_model->rowCount() > 1) repairSoon();
  });
}

// Runs after the model's own handler has returned: a model cannot be replaced while
// it is emitting.
void FolderTree::repairSoon() {
  if (m_repairPending) return;
  m_repairPending = true;
  QTimer::singleShot(0, this, [this] {
    m_repairPending = false;
    const std::string selected = m_lastSelected;
    installModel();
    SetPath(selected);
  });
}

std::string FolderTree::Path() const {
  const QModelIndexList selected = selectedIndexes();
  if (selected.isEmpty()) return {};
  return fromQString(m_model->filePath(m_filter->mapToSource(selected.first())));
}

bool FolderTree::SetPath(const std::string& path) {
  if (path.empty() || !files::folderExists(path)) return false;
  const QString absolute = absoluteFolder(path);
  const QModelIndex folder = m_model->index(absolute);
  if (!folder.isValid() || !m_model->isDir(folder)) return false;
  m_filter->showPath(absolute);
  const QModelIndex item = m_filter->mapFromSource(folder);
  if (!item.isValid()) return false;
  for (QModelIndex up = item.parent(); up.isValid(); up = up.parent()) expand(up);
  setCurrentIndex(item);
  scrollTo(item);
  return true;
}

QModelIndex FolderTree::TopItem() const { return indexAt(QPoint(1, 1)); }

QModelIndex FolderTree::itemOf(const std::string& path) const {
  return m_filter->mapFromSource(m_model->index(absoluteFolder(path)));
}

void FolderTree::Refresh(const QModelIndex& item) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int scroll = verticalScrollBar()->value();
  refreshFolder(m_filter->mapToSource(item.isValid() ? item : itemOf("/")));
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
  if (!isExpanded(m_filter->mapFromSource(folder))) return;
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
