#include "alignlayout.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace alignlayout {
namespace {

enum class Side { None, Top, Bottom, Left, Right, Client };

Side sideOf(const QWidget* w) {
  static constexpr std::array<std::pair<std::string_view, Side>, 5> kSides{{
      {"top", Side::Top},
      {"bottom", Side::Bottom},
      {"left", Side::Left},
      {"right", Side::Right},
      {"client", Side::Client},
  }};
  const QVariant value = w->property("align");
  if (!value.isValid()) return Side::None;
  const QByteArray name = value.toString().trimmed().toLower().toLatin1();
  for (const auto& [text, side] : kSides)
    if (name == QByteArray::fromRawData(text.data(), qsizetype(text.size()))) return side;
  return Side::None;
}

// Lays out the aligned children of one container. Each pass reads the children's
// current geometry: their order along an edge and their fixed dimension (height of a
// top or bottom child, width of a left or right one) are what the form or the code
// gave them last, so a child resized by code keeps its new size at the next pass.
class AlignLayout final : public QLayout {
 public:
  explicit AlignLayout(QWidget* container) : QLayout(container), m_designSize(container->size()) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
  }
  ~AlignLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { m_items.push_back(item); }
  int count() const override { return int(m_items.size()); }
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

  // Qt lays a container out again at once when a child is shown, but only at the next
  // pass of the event loop when one is hidden; this makes both immediate.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::HideToParent && watched->parent() == parentWidget()) activate();
    return QLayout::eventFilter(watched, event);
  }

  bool manages(const QWidget* w) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [w](QLayoutItem* item) { return item->widget() == w; });
  }

  // The edges' fixed dimensions; the client may shrink to nothing.
  QSize minimumSize() const override {
    QSize size(0, 0);
    for (const Entry& e : visibleEntries()) {
      if (e.side == Side::Top || e.side == Side::Bottom) size.rheight() += e.widget->height();
      if (e.side == Side::Left || e.side == Side::Right) size.rwidth() += e.widget->width();
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
  }

  QSize sizeHint() const override { return m_designSize.expandedTo(minimumSize()); }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const std::vector<Entry> entries = visibleEntries();
    const QRect area = contentsRect();
    int left = area.left(), top = area.top();
    int right = area.left() + area.width(), bottom = area.top() + area.height();

    // Within one edge the child nearer that edge goes first (smaller key); on a tie the
    // earlier child is the outer one.
    auto place = [&](Side side, auto key, auto put) {
      std::vector<Entry> group;
      std::copy_if(entries.begin(), entries.end(), std::back_inserter(group),
                   [side](const Entry& e) { return e.side == side; });
      std::sort(group.begin(), group.end(), [&key](const Entry& a, const Entry& b) {
        const int ka = key(a.widget->geometry()), kb = key(b.widget->geometry());
        return ka != kb ? ka < kb : a.order < b.order;
      });
      for (const Entry& e : group) put(e.widget);
    };

    place(
        Side::Top, [](const QRect& g) { return g.top(); },
        [&](QWidget* w) {
          const int h = w->height();
          w->setGeometry(left, top, std::max(0, right - left), h);
          top += h;
        });
    place(
        Side::Bottom, [](const QRect& g) { return -(g.top() + g.height()); },
        [&](QWidget* w) {
          const int h = w->height();
          bottom -= h;
          w->setGeometry(left, bottom, std::max(0, right - left), h);
        });
    place(
        Side::Left, [](const QRect& g) { return g.left(); },
        [&](QWidget* w) {
          const int wd = w->width();
          w->setGeometry(left, top, wd, std::max(0, bottom - top));
          left += wd;
        });
    place(
        Side::Right, [](const QRect& g) { return -(g.left() + g.width()); },
        [&](QWidget* w) {
          const int wd = w->width();
          right -= wd;
          w->setGeometry(right, top, wd, std::max(0, bottom - top));
        });
    place(
        Side::Client, [](const QRect&) { return 0; },
        [&](QWidget* w) { w->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top)); });
  }

 private:
  struct Entry {
    QWidget* widget;
    Side side;
    int order;
  };

  // Hidden children take no room.
  std::vector<Entry> visibleEntries() const {
    std::vector<Entry> entries;
    const QWidget* container = parentWidget();
    for (QLayoutItem* item : m_items) {
      QWidget* w = item->widget();
      if (!w || item->isEmpty()) continue;
      const Side side = sideOf(w);
      if (side == Side::None) continue;
      entries.push_back({w, side, container ? int(container->children().indexOf(w)) : 0});
    }
    return entries;
  }

  std::vector<QLayoutItem*> m_items;
  QSize m_designSize;
};

// Containers that place their own children (scroll areas and their viewports, tab and
// stacked widgets, splitters) are left to themselves.
bool placesOwnChildren(const QWidget* w) {
  if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabWidget*>(w) ||
      qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QSplitter*>(w))
    return true;
  const auto* scroll = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  return scroll && scroll->viewport() == w;
}

std::vector<QWidget*> alignedChildren(const QWidget* container) {
  std::vector<QWidget*> result;
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && sideOf(child) != Side::None) result.push_back(child);
  return result;
}

// Installs or extends the layout of one container; returns it when there is one.
AlignLayout* layoutContainer(QWidget* container) {
  if (placesOwnChildren(container)) return nullptr;
  const std::vector<QWidget*> children = alignedChildren(container);
  if (children.empty()) return nullptr;
  auto* layout = dynamic_cast<AlignLayout*>(container->layout());
  if (!layout) {
    if (container->layout()) return nullptr;
    layout = new AlignLayout(container);
  }
  for (QWidget* child : children) {
    if (layout->manages(child)) continue;
    // Adding a widget to a layout must not change its geometry before the first pass.
    const QRect geometry = child->geometry();
    layout->addWidget(child);
    child->setGeometry(geometry);
    child->installEventFilter(layout);
  }
  layout->invalidate();
  return layout;
}

}  // namespace

void apply(QWidget* root) {
  if (!root) return;
  std::vector<QPointer<AlignLayout>> layouts;
  if (AlignLayout* layout = layoutContainer(root)) layouts.emplace_back(layout);
  // Parents come before their descendants, so each pass below sees its container's
  // final size.
  for (QWidget* w : root->findChildren<QWidget*>())
    if (AlignLayout* layout = layoutContainer(w)) layouts.emplace_back(layout);
  for (const QPointer<AlignLayout>& layout : layouts)
    if (layout) layout->activate();
}

}  // namespace alignlayout
