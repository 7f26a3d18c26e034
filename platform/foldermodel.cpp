#include "foldermodel.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QCollator>
#include <QFileIconProvider>
#include <QSocketNotifier>
#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "files.h"
#include "qtext.h"

struct FolderModel::Node {
  std::string name;  // "/" for the top of the file system
  QString shown;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  bool listed = false;
  int watch = -1;

  int row() const {
    const auto& siblings = parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
  }
};

namespace {

// As the file manager orders them: without regard to case, numbers by their value,
// the bytes deciding between names that show alike.
bool shownBefore(const std::string& aName, const QString& aShown, const std::string& bName,
                 const QString& bShown) {
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
  }();
  const int order = collator.compare(aShown, bShown);
  return order != 0 ? order < 0 : aName < bName;
}

// Calls f(part, end) for each part of the path between slashes that is not empty, end
// being where the part ends in the path, until f returns false.
template <class F>
void forEachPart(std::string_view path, F f) {
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos && !f(path.substr(pos, end - pos), end)) return;
    pos = end + 1;
  }
}

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderModel::FolderModel(QObject* parent)
    : QAbstractItemModel(parent),
      m_top(std::make_unique<Node>()),
      m_folderIcon(QFileIconProvider().icon(QFileIconProvider::Folder)) {
  auto slash = std::make_unique<Node>();
  slash->name.assign(1, '/');  // assigning "/" trips a false -Wrestrict in GCC 12
  slash->shown = QStringLiteral("/");
  slash->parent = m_top.get();
  m_top->children.push_back(std::move(slash));
  m_top->listed = true;
  m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_inotify >= 0) {
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderModel::readWatches);
  }
}

FolderModel::~FolderModel() {
  if (m_inotify >= 0) ::close(m_inotify);
}

std::string FolderModel::absolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::string cwd(PATH_MAX, '\0');
    full = (::getcwd(cwd.data(), cwd.size()) ? std::string(cwd.c_str()) : std::string()) + "/" + path;
  }
  std::vector<std::string_view> parts;
  forEachPart(full, [&](std::string_view part, std::size_t) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
    return true;
  });
  std::string out;
  for (std::string_view part : parts) (out += '/') += part;
  return out.empty() ? "/" : out;
}

FolderModel::Node* FolderModel::nodeOf(const QModelIndex& item) const {
  return item.isValid() ? static_cast<Node*>(item.internalPointer()) : m_top.get();
}

QModelIndex FolderModel::itemOf(Node* node) const {
  if (!node || node == m_top.get()) return {};
  return createIndex(node->row(), 0, node);
}

std::string FolderModel::pathOf(const Node* node) const {
  if (!node || node == m_top.get()) return {};
  if (node->parent == m_top.get()) return node->name;
  const std::string above = pathOf(node->parent);
  return (above == "/" ? std::string() : above) + "/" + node->name;
}

std::string FolderModel::pathOf(const QModelIndex& item) const {
  return item.isValid() ? pathOf(nodeOf(item)) : std::string();
}

QModelIndex FolderModel::indexOf(const std::string& absolute) {
  if (absolute.empty() || absolute[0] != '/') return {};
  Node* node = m_top->children.front().get();
  forEachPart(absolute, [&](std::string_view part, std::size_t) {
    const auto find = [&] {
      for (const auto& child : node->children)
        if (child->name == part) return child.get();
      return static_cast<Node*>(nullptr);
    };
    const bool readNow = !node->listed;
    if (readNow) relist(node);
    Node* next = find();
    // Made since the folder was read, and not reported yet.
    if (!next && !readNow) {
      relist(node);
      next = find();
    }
    node = next;
    return node != nullptr;
  });
  return itemOf(node);
}

void FolderModel::showDotPath(const std::string& absolute) {
  forEachPart(absolute, [&](std::string_view part, std::size_t end) {
    if (part.front() == '.') m_dotPaths.insert(absolute.substr(0, end));
    return true;
  });
}

void FolderModel::refresh(const QModelIndex& item) {
  Node* node = nodeOf(item);
  refreshBelow(node == m_top.get() ? m_top->children.front().get() : node);
}

void FolderModel::refreshBelow(Node* node) {
  if (!node->listed) return;
  relist(node);
  for (const auto& child : node->children) refreshBelow(child.get());
}

// Reads the folder's sub-folders and brings its rows in line with them: rows of
// folders gone are removed, new ones inserted in order, and the rest stay as they are,
// with what is open and selected below them.
void FolderModel::relist(Node* node) {
  const std::string path = pathOf(node);
  const std::string prefix = path == "/" ? std::string() : path;
  std::set<std::string> names;
  for (const files::Entry& entry : files::listFolder(path)) {
    if (!entry.isFolder) continue;
    if (entry.name[0] == '.' && !m_dotPaths.count(prefix + "/" + entry.name)) continue;
    names.insert(entry.name);
  }
  const QModelIndex item = itemOf(node);
  for (int row = static_cast<int>(node->children.size()) - 1; row >= 0; --row) {
    if (names.erase(node->children[static_cast<std::size_t>(row)]->name)) continue;
    beginRemoveRows(item, row, row);
    forget(node->children[static_cast<std::size_t>(row)].get());
    node->children.erase(node->children.begin() + row);
    endRemoveRows();
  }
  std::vector<std::unique_ptr<Node>> added;
  added.reserve(names.size());
  for (const std::string& name : names) {
    auto child = std::make_unique<Node>();
    child->name = name;
    child->shown = pathToQString(name);
    child->parent = node;
    added.push_back(std::move(child));
  }
  // A folder read for the first time takes all its rows sorted at once: placing them
  // one by one costs a pass over the rows already there for each, which a folder of
  // some thousand sub-folders feels.
  if (node->children.empty() && !added.empty()) {
    std::sort(added.begin(), added.end(), [](const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) {
      return shownBefore(a->name, a->shown, b->name, b->shown);
    });
    beginInsertRows(item, 0, static_cast<int>(added.size()) - 1);
    node->children.swap(added);
    endInsertRows();
  }
  for (auto& child : added) insertSorted(node, std::move(child));
  node->listed = true;
  if (node->watch < 0 && m_inotify >= 0) {
    node->watch = ::inotify_add_watch(m_inotify, path.c_str(), kWatchMask);
    if (node->watch >= 0) m_watched[node->watch] = node;
  }
}

// The row the node takes among the parent's other children in the order; the node
// itself may be one of them already.
int FolderModel::sortedRow(const Node* parent, const Node* node) {
  return static_cast<int>(std::count_if(
      parent->children.begin(), parent->children.end(), [&](const std::unique_ptr<Node>& other) {
        return other.get() != node && shownBefore(other->name, other->shown, node->name, node->shown);
      }));
}

void FolderModel::insertSorted(Node* parent, std::unique_ptr<Node> child) {
  const int row = sortedRow(parent, child.get());
  beginInsertRows(itemOf(parent), row, row);
  parent->children.insert(parent->children.begin() + row, std::move(child));
  endInsertRows();
}

// A node about to go: its watches, and those of everything below it, end.
void FolderModel::forget(Node* node) {
  for (const auto& child : node->children) forget(child.get());
  if (node->watch >= 0) {
    ::inotify_rm_watch(m_inotify, node->watch);
    m_watched.erase(node->watch);
    node->watch = -1;
  }
}

void FolderModel::readWatches() {
  std::set<int> changed;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_IGNORED) {
        if (auto found = m_watched.find(event->wd); found != m_watched.end()) {
          found->second->watch = -1;
          m_watched.erase(found);
        }
        continue;
      }
      // Files coming and going in a folder change nothing here.
      if ((event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) && !(event->mask & IN_ISDIR))
        continue;
      changed.insert(event->wd);
    }
  }
  // A folder that went away is seen from its parent. Relisting one folder may remove
  // another, whose watch then is gone from the map.
  for (int wd : changed) {
    const auto found = m_watched.find(wd);
    if (found == m_watched.end()) continue;
    Node* folder = found->second;
    relist(folder->parent == m_top.get() || files::folderExists(pathOf(folder)) ? folder : folder->parent);
  }
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return itemOf(nodeOf(child)->parent);
}

int FolderModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex&) const { return 1; }

// A folder not read yet may hold folders; the view shows it as one that can be opened.
bool FolderModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  return !node->listed || !node->children.empty();
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const { return !nodeOf(parent)->listed; }

void FolderModel::fetchMore(const QModelIndex& parent) {
  Node* node = nodeOf(parent);
  if (!node->listed) relist(node);
}

QVariant FolderModel::data(const QModelIndex& item, int role) const {
  if (!item.isValid()) return {};
  const Node* node = nodeOf(item);
  if (role == Qt::DisplayRole || role == Qt::EditRole) return node->shown;
  if (role == Qt::DecorationRole) return m_folderIcon;
  return {};
}

// Editing a folder's name renames the folder; a name that the file system refuses, or
// one already taken, leaves everything as it was.
bool FolderModel::setData(const QModelIndex& item, const QVariant& value, int role) {
  if (!item.isValid() || role != Qt::EditRole) return false;
  Node* node = nodeOf(item);
  if (node->parent == m_top.get()) return false;
  const std::string name = pathFromQString(value.toString());
  if (name == node->name) return true;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  const std::string from = pathOf(node);
  const std::string to = from.substr(0, from.size() - node->name.size()) + name;
  try {
    files::moveNoReplace(from, to);
  } catch (const files::Error&) {
    return false;  // the name stays as it was, as a refused edit does
  }
  if (name[0] == '.') m_dotPaths.insert(to);
  node->name = name;
  node->shown = pathToQString(name);
  emit dataChanged(item, item);
  // The row moves to its new place in the order, keeping what is open and selected.
  Node* parent = node->parent;
  auto& siblings = parent->children;
  const int row = node->row();
  const int place = sortedRow(parent, node);
  if (place != row) {
    beginMoveRows(itemOf(parent), row, row, itemOf(parent), place > row ? place + 1 : place);
    std::unique_ptr<Node> moved = std::move(siblings[static_cast<std::size_t>(row)]);
    siblings.erase(siblings.begin() + row);
    siblings.insert(siblings.begin() + place, std::move(moved));
    endMoveRows();
  }
  return true;
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& item) const {
  if (!item.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (nodeOf(item)->parent != m_top.get()) flags |= Qt::ItemIsEditable;
  return flags;
}
