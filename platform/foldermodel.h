#pragma once
// The file system's folders as an item model, rooted at "/", read from disk folder by
// folder as the view opens them. Names are kept as the bytes the file system gives,
// so a folder whose name is not valid UTF-8 is listed, shown and renamed like any
// other. Folders that have been read are watched and follow changes on disk.
// Dot-folders are left out, except those on a path passed to showDotPath.
#include <QAbstractItemModel>
#include <QIcon>
#include <map>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;

class FolderModel final : public QAbstractItemModel {
  Q_OBJECT
  Q_DISABLE_COPY(FolderModel)

 public:
  explicit FolderModel(QObject* parent = nullptr);
  ~FolderModel() override;

  // The path made absolute against the working folder, "." and ".." taken away and
  // repeated "/" collapsed, without reading the disk.
  static std::string absolutePath(const std::string& path);

  // The folder's item, reading the folders on the way as needed; invalid when the
  // absolute path names no listed folder.
  QModelIndex indexOf(const std::string& absolute);
  std::string pathOf(const QModelIndex& item) const;
  // Lets the dot-folders on this absolute path show.
  void showDotPath(const std::string& absolute);
  // Reads the item's folder again from disk, and below it every folder read before.
  void refresh(const QModelIndex& item);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& item, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& item) const override;

 private:
  struct Node;

  Node* nodeOf(const QModelIndex& item) const;
  QModelIndex itemOf(Node* node) const;
  std::string pathOf(const Node* node) const;
  void relist(Node* node);
  void refreshBelow(Node* node);
  static int sortedRow(const Node* parent, const Node* node);
  void insertSorted(Node* parent, std::unique_ptr<Node> child);
  void forget(Node* node);
  void readWatches();

  std::unique_ptr<Node> m_top;  // holds "/" alone
  std::set<std::string> m_dotPaths;
  int m_inotify = -1;
  QSocketNotifier* m_notifier = nullptr;
  std::map<int, Node*> m_watched;
  QIcon m_folderIcon;
};
