// The align layout on small containers: the order of the edges, the room that hidden
// children leave, unaligned children staying put, and what it leaves alone.
#include "platform/alignlayout.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "support/guitest.h"

namespace {

QWidget* child(QWidget* parent, const char* name, const char* align, const QRect& geometry) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  if (align) w->setProperty("align", QString::fromLatin1(align));
  w->setGeometry(geometry);
  return w;
}

// "name x,y wxh" for each direct child, in creation order, one per line.
std::string geometries(const QWidget* container) {
  std::string out;
  for (const QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect g = w->geometry();
    out += w->objectName().toStdString() + " " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
           std::to_string(g.width()) + "x" + std::to_string(g.height()) + "\n";
  }
  return out;
}

// Children made in an order unlike their places, so that the layout must order them by
// geometry: the second top above the first, the inner right before the outer one.
// The container lies in a window of its own, so that nothing limits its size.
class Sample {
 public:
  Sample() : box(new QWidget(&window)) {
    window.resize(400, 300);
    box->setGeometry(0, 0, 200, 100);
    child(box, "top2", "top", QRect(0, 30, 200, 10));
    child(box, "top1", "top", QRect(0, 0, 200, 20));
    child(box, "bottom", "bottom", QRect(0, 85, 200, 15));
    child(box, "rightInner", "right", QRect(120, 30, 15, 40));
    child(box, "rightOuter", "Right", QRect(180, 30, 20, 40));
    child(box, "left1", "left", QRect(0, 30, 30, 40));
    child(box, "left2", "left", QRect(50, 30, 10, 40));
    child(box, "client", "client", QRect(60, 30, 60, 40));
    child(box, "free", nullptr, QRect(77, 44, 10, 10));
  }
  QWidget* find(const char* name) const { return box->findChild<QWidget*>(name); }

  QWidget window;
  QWidget* box;
};

struct LayoutCase {
  const char* name;
  QSize size;
  std::vector<const char*> hidden;
  const char* expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class AlignRule : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AlignRule, PlacesChildrenByTheirEdges) {
  const LayoutCase& c = GetParam();
  Sample s;
  alignlayout::apply(s.box);
  s.window.show();
  for (const char* name : c.hidden) s.find(name)->hide();
  s.box->resize(c.size);
  EXPECT_EQ(geometries(s.box), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, AlignRule,
    ::testing::Values(LayoutCase{"as200x100",
                                 {200, 100},
                                 {},
                                 "top2 0,20 200x10\n"
                                 "top1 0,0 200x20\n"
                                 "bottom 0,85 200x15\n"
                                 "rightInner 165,30 15x55\n"
                                 "rightOuter 180,30 20x55\n"
                                 "left1 0,30 30x55\n"
                                 "left2 30,30 10x55\n"
                                 "client 40,30 125x55\n"
                                 "free 77,44 10x10\n"},
                      LayoutCase{"grownTo300x150",
                                 {300, 150},
                                 {},
                                 "top2 0,20 300x10\n"
                                 "top1 0,0 300x20\n"
                                 "bottom 0,135 300x15\n"
                                 "rightInner 265,30 15x105\n"
                                 "rightOuter 280,30 20x105\n"
                                 "left1 0,30 30x105\n"
                                 "left2 30,30 10x105\n"
                                 "client 40,30 225x105\n"
                                 "free 77,44 10x10\n"},
                      // A hidden child keeps its last place but takes no room.
                      LayoutCase{"left1AndTop1Hidden",
                                 {200, 100},
                                 {"left1", "top1"},
                                 "top2 0,0 200x10\n"
                                 "top1 0,0 200x20\n"
                                 "bottom 0,85 200x15\n"
                                 "rightInner 165,10 15x75\n"
                                 "rightOuter 180,10 20x75\n"
                                 "left1 0,30 30x55\n"
                                 "left2 0,10 10x75\n"
                                 "client 10,10 155x75\n"
                                 "free 77,44 10x10\n"},
                      // Smaller than its edges: the edges keep their sizes, the client gets nothing.
                      LayoutCase{"shrunkTo50x40",
                                 {50, 40},
                                 {},
                                 "top2 0,20 50x10\n"
                                 "top1 0,0 50x20\n"
                                 "bottom 0,25 50x15\n"
                                 "rightInner 15,30 15x0\n"
                                 "rightOuter 30,30 20x0\n"
                                 "left1 0,30 30x0\n"
                                 "left2 30,30 10x0\n"
                                 "client 40,30 0x0\n"
                                 "free 77,44 10x10\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Two children on the bottom edge: the one whose bottom edge lies lower is the outer
// one, whichever was made first; at the same bottom edge the earlier child is outer.
TEST(AlignLayout, TwoBottomChildrenStackUpwardsFromTheLowerOne) {
  struct Case {
    const char* name;
    QRect first, second;
    const char* expected;
  };
  const Case cases[] = {
      {"LowerMadeFirst", QRect(0, 85, 200, 15), QRect(0, 60, 200, 10),
       "first 0,85 200x15\nsecond 0,75 200x10\nclient 0,0 200x75\n"},
      {"LowerMadeSecond", QRect(0, 60, 200, 10), QRect(0, 85, 200, 15),
       "first 0,75 200x10\nsecond 0,85 200x15\nclient 0,0 200x75\n"},
      {"SameBottomEdge", QRect(0, 90, 200, 10), QRect(0, 85, 200, 15),
       "first 0,90 200x10\nsecond 0,75 200x15\nclient 0,0 200x75\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(400, 300);
    auto* box = new QWidget(&window);
    box->setGeometry(0, 0, 200, 100);
    child(box, "first", "bottom", c.first);
    child(box, "second", "bottom", c.second);
    child(box, "client", "client", QRect(0, 0, 10, 10));
    alignlayout::apply(box);
    window.show();
    EXPECT_EQ(geometries(box), c.expected);
  }
}

// Without a pass of the event loop in between: the room is given and taken back at once.
TEST(AlignLayout, HiddenChildShownAgainTakesItsRoomBack) {
  Sample s;
  alignlayout::apply(s.box);
  s.window.show();
  const std::string before = geometries(s.box);
  s.find("left1")->hide();
  EXPECT_EQ(s.find("client")->geometry(), QRect(10, 30, 155, 55));
  s.find("left1")->show();
  EXPECT_EQ(geometries(s.box), before);
}

// The window shrinks to its edges and no further; its design size is its size hint.
TEST(AlignLayout, WindowSizeLimitsComeFromTheEdges) {
  Sample s;
  s.box->setParent(nullptr);
  std::unique_ptr<QWidget> window(s.box);
  alignlayout::apply(window.get());
  ASSERT_NE(window->layout(), nullptr);
  EXPECT_EQ(window->layout()->minimumSize(), QSize(30 + 10 + 15 + 20, 20 + 10 + 15));
  EXPECT_EQ(window->layout()->sizeHint(), QSize(200, 100));
  window->show();
  window->resize(10, 10);
  EXPECT_EQ(window->size(), QSize(75, 45));
  s.find("left1")->hide();
  EXPECT_EQ(window->layout()->minimumSize(), QSize(10 + 15 + 20, 20 + 10 + 15));
}

TEST(AlignLayout, NestedContainersAreLaidOutBeforeTheWindowShows) {
  QWidget form;
  form.resize(300, 200);
  QWidget* panel = child(&form, "panel", "client", QRect(0, 0, 10, 10));
  child(&form, "head", "top", QRect(0, 0, 300, 40));
  QWidget* inner = child(panel, "inner", "client", QRect(0, 0, 1, 1));
  child(panel, "side", "left", QRect(0, 0, 25, 1));
  alignlayout::apply(&form);
  EXPECT_EQ(panel->geometry(), QRect(0, 40, 300, 160));
  EXPECT_EQ(inner->geometry(), QRect(25, 0, 275, 160));
}

TEST(AlignLayout, ApplyAgainTakesInNewChildrenOnce) {
  Sample s;
  alignlayout::apply(s.box);
  const int items = s.box->layout()->count();
  child(s.box, "top0", "top", QRect(0, -5, 200, 5));
  alignlayout::apply(s.box);
  alignlayout::apply(s.box);
  EXPECT_EQ(s.box->layout()->count(), items + 1);
  EXPECT_EQ(s.find("top0")->geometry(), QRect(0, 0, 200, 5));
  EXPECT_EQ(s.find("top1")->geometry(), QRect(0, 5, 200, 20));
}

// Scroll areas, their viewports and tab widgets place their own children; the content
// of a scroll area and the pages of a tab widget are laid out like any container.
TEST(AlignLayout, LeavesContainersThatPlaceTheirOwnChildren) {
  QWidget form;
  form.resize(300, 200);
  auto* scroll = new QScrollArea(&form);
  scroll->setProperty("align", "client");
  auto* content = new QWidget;
  content->resize(280, 180);
  child(content, "contentTop", "top", QRect(0, 0, 280, 30));
  child(content, "contentClient", "client", QRect(0, 30, 280, 150));
  scroll->setWidget(content);
  content->setProperty("align", "client");

  auto* tabs = new QTabWidget(&form);
  auto* page = new QWidget;
  child(page, "pageClient", "client", QRect(0, 0, 5, 5));
  tabs->addTab(page, "page");

  alignlayout::apply(&form);
  EXPECT_EQ(scroll->layout(), nullptr);
  EXPECT_EQ(scroll->viewport()->layout(), nullptr);
  EXPECT_NE(content->layout(), nullptr);
  EXPECT_NE(page->layout(), nullptr);
  EXPECT_EQ(content->findChild<QWidget*>("contentClient")->geometry(), QRect(0, 30, 280, 150));
}

// A container whose layout is someone else's is not touched.
TEST(AlignLayout, KeepsAnExistingLayout) {
  QWidget form;
  auto* own = new QHBoxLayout(&form);
  child(&form, "c", "client", QRect(0, 0, 5, 5));
  alignlayout::apply(&form);
  EXPECT_EQ(form.layout(), own);
  EXPECT_EQ(own->count(), 0);
}

}  // namespace
