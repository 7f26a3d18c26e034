// The window frame on a real window: its ten pieces, their places and pictures in the
// form's size and after resizes, and the strip colour beyond a picture's end.
#include "common/windowframe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <ostream>

#include "support/guitest.h"

namespace {

// The two strips have no picture of their own; their size stays the default one, which isEmpty
// reports as empty.
struct Piece {
  const char* name;
  QSize picture;
};

// The pieces in the order the frame lists them.
const Piece kPieces[] = {
    {"PnlTop", {}},
    {"Image4", {14, 15}},
    {"ImgCenter", {1280, 15}},
    {"ImgTopRight", {14, 15}},
    {"", {}},  // the bottom strip, named by the window
    {"ImgBottomLeft2", {17, 14}},
    {"ImgBottomLeft", {1280, 11}},
    {"bot", {17, 14}},
    {"ImgLeft", {14, 1024}},
    {"ImgRight", {14, 1024}},
};

// The size is the one after the resize; the form is always built and framed at 919x701 first.
struct FrameCase {
  const char* name;
  int topHeight;
  const char* bottomName;
  QSize size;
  const char* expected;  // each piece's parent, place and size, then the content's
};

// "name in parent x,y wxh" for every piece and the content.
std::string frameText(const QWidget& form, const QString& bottomName) {
  std::string out;
  // A piece that is not there becomes a line of its own in the text, so the comparison shows which
  // one is missing instead of crashing. Places are relative to the parent, which is why the
  // parent's name is part of the line.
  auto line = [&out](const QWidget* w) {
    if (!w) {
      out += "missing\n";
      return;
    }
    const QRect g = w->geometry();
    out += w->objectName().toStdString() + " in " + w->parentWidget()->objectName().toStdString() + " " +
           std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
           std::to_string(g.height()) + "\n";
  };
  // The row without a name stands for the bottom strip and takes the name given to the window.
  // findChild searches all levels, so it also finds the pieces inside the strips.
  for (const Piece& p : kPieces)
    line(form.findChild<QWidget*>(*p.name ? QString::fromLatin1(p.name) : bottomName));
  line(form.findChild<QWidget*>("Content"));
  return out;
}

// The content leaves 10 pixels at the left, 14 at the right, 15 at the top and 11 at the bottom,
// so 919x701 gives 895x675. No layout holds it: the align property marks it as the part that fills
// the room within the frame, and the expected texts show it following a resize. The form owns it
// and deletes it.
std::unique_ptr<QWidget> makeForm(QSize size) {
  auto form = std::make_unique<QWidget>();
  form->setObjectName("Form");
  form->resize(size);
  auto* content = new QWidget(form.get());
  content->setObjectName("Content");
  content->setGeometry(10, 15, size.width() - 24, size.height() - 26);
  content->setProperty("align", "client");
  return form;
}

// GoogleTest finds this function by its name and the namespace of the type; without it a failure
// would print the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FramePlaces : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePlaces, LinesTheEdgesOfTheForm) {
  const FrameCase& c = GetParam();
  std::unique_ptr<QWidget> form = makeForm({919, 701});
  // The frame goes on before the form gets its final size, so the cases with another size prove
  // that the pieces move along and are not just placed once.
  InstallWindowFrame(form.get(), c.topHeight, QString::fromLatin1(c.bottomName));
  form->show();
  form->resize(c.size);
  // A shown window may get its new size only after some events, so the test waits for it before it
  // looks at the places.
  ASSERT_TRUE(waitUntil([&] { return form->size() == c.size; }));
  pumpEvents(20);
  EXPECT_EQ(frameText(*form, QString::fromLatin1(c.bottomName)), c.expected);
}

// How the numbers follow from the size, for 919x701: the right corner starts at 919 - 14 = 905,
// the middle piece is 919 - 28 = 891 wide, the bottom strip starts at 701 - 11 = 690, and the
// sides are 701 - 15 - 11 = 675 high. The bottom strip stays 11 high for either top height. A top
// height of 11 also moves the content up, from 15 to 11.
INSTANTIATE_TEST_SUITE_P(Windows, FramePlaces,
                         ::testing::Values(FrameCase{"dialog919x701",
                                                     15,
                                                     "PnlBottom",
                                                     {919, 701},
                                                     "PnlTop in Form 0,0 919x15\n"
                                                     "Image4 in PnlTop 0,0 14x15\n"
                                                     "ImgCenter in PnlTop 14,0 891x15\n"
                                                     "ImgTopRight in PnlTop 905,0 14x15\n"
                                                     "PnlBottom in Form 0,690 919x11\n"
                                                     "ImgBottomLeft2 in PnlBottom 0,0 14x11\n"
                                                     "ImgBottomLeft in PnlBottom 14,0 891x11\n"
                                                     "bot in PnlBottom 905,0 14x11\n"
                                                     "ImgLeft in Form 0,15 10x675\n"
                                                     "ImgRight in Form 905,15 14x675\n"
                                                     "Content in Form 10,15 895x675\n"},
                                           FrameCase{"mainWindowResizedTo1000x600",
                                                     11,
                                                     "Panel2",
                                                     {1000, 600},
                                                     "PnlTop in Form 0,0 1000x11\n"
                                                     "Image4 in PnlTop 0,0 14x11\n"
                                                     "ImgCenter in PnlTop 14,0 972x11\n"
                                                     "ImgTopRight in PnlTop 986,0 14x11\n"
                                                     "Panel2 in Form 0,589 1000x11\n"
                                                     "ImgBottomLeft2 in Panel2 0,0 14x11\n"
                                                     "ImgBottomLeft in Panel2 14,0 972x11\n"
                                                     "bot in Panel2 986,0 14x11\n"
                                                     "ImgLeft in Form 0,11 10x578\n"
                                                     "ImgRight in Form 986,11 14x578\n"
                                                     "Content in Form 10,11 976x578\n"},
                                           FrameCase{"dialogShrunkTo300x120",
                                                     15,
                                                     "PnlBottom",
                                                     {300, 120},
                                                     "PnlTop in Form 0,0 300x15\n"
                                                     "Image4 in PnlTop 0,0 14x15\n"
                                                     "ImgCenter in PnlTop 14,0 272x15\n"
                                                     "ImgTopRight in PnlTop 286,0 14x15\n"
                                                     "PnlBottom in Form 0,109 300x11\n"
                                                     "ImgBottomLeft2 in PnlBottom 0,0 14x11\n"
                                                     "ImgBottomLeft in PnlBottom 14,0 272x11\n"
                                                     "bot in PnlBottom 286,0 14x11\n"
                                                     "ImgLeft in Form 0,15 10x94\n"
                                                     "ImgRight in Form 286,15 14x94\n"
                                                     "Content in Form 10,15 276x94\n"}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs the names to be unique, so a case name can have no spaces or
                           // hyphens.
                           return std::string(info.param.name);
                         });

TEST(WindowFrame, EveryPieceShowsItsPictureAtNaturalSize) {
  std::unique_ptr<QWidget> form = makeForm({919, 701});
  InstallWindowFrame(form.get());
  for (const Piece& p : kPieces) {
    // Leaves out both strips, and with them the row that has no name to search for.
    if (p.picture.isEmpty()) continue;
    SCOPED_TRACE(p.name);
    auto* label = form->findChild<QLabel*>(p.name);
    ASSERT_NE(label, nullptr);
    // The picture keeps its full size even where the label is smaller: a bottom corner of 17x14
    // sits in a label of 14x11.
    EXPECT_EQ(label->pixmap().size(), p.picture);
    EXPECT_FALSE(label->hasScaledContents());
    // With this alignment a label that is too small cuts its picture at the right and the bottom.
    // A QLabel's default centres it vertically and would cut the top as well.
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
  }
}

// Beyond the 1280 pixels of the top and bottom edges the strip colour shows, where a
// stretched picture would carry on the frame line.
TEST(WindowFrame, WideWindowShowsStripColourBeyondTheEdgePictures) {
  // Wide enough to leave a gap: the top picture covers 14 to 1293 and the right corner starts at
  // 1700 - 14 = 1686.
  std::unique_ptr<QWidget> form = makeForm({1700, 500});
  InstallWindowFrame(form.get());
  form->show();
  pumpEvents(20);
  const QImage shot = form->grab().toImage();
  // On a scaled screen the grabbed image would have more pixels than the form, and the positions
  // below would be wrong.
  ASSERT_EQ(shot.size(), QSize(1700, 500));
  const QColor strip(245, 254, 250);
  // Gives 1314, which is 20 pixels past the end of the picture and well before the right corner.
  const int beyond = 14 + 1280 + 20;
  for (int y = 0; y < 15; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(shot.pixelColor(beyond, y), strip);
  }
  // The bottom strip is 11 high, so its rows are 489 to 499.
  for (int y = 489; y < 500; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(shot.pixelColor(beyond, y), strip);
  }
  // Within the picture the frame line is drawn: some row of the top strip differs.
  bool lineSeen = false;
  // Column 200 lies within the top picture. Without this check the test would also pass with no
  // edge pictures drawn at all.
  for (int y = 0; y < 15; ++y) lineSeen = lineSeen || shot.pixelColor(200, y) != strip;
  EXPECT_TRUE(lineSeen);
}

TEST(WindowFrame, InstallingTwiceAddsNoSecondFrame) {
  std::unique_ptr<QWidget> form = makeForm({400, 300});
  InstallWindowFrame(form.get());
  InstallWindowFrame(form.get());
  // One piece is a strip and the other stands on the form itself, so a second set of either kind
  // would be counted.
  EXPECT_EQ(form->findChildren<QWidget*>("PnlTop").size(), 1);
  EXPECT_EQ(form->findChildren<QWidget*>("ImgLeft").size(), 1);
}

}  // namespace
