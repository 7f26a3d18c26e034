#include "web/aboutus.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "support/guitest.h"
#include "support/siteserver.h"
#include "support/stubpath.h"

namespace {

class AboutWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    base = "http://127.0.0.1:" + std::to_string(UnusedPort());
    setenv("ZOQ_WEB_SERVER_BASE", base.c_str(), 1);
    productOpened = "xdg-open <" + base + "/tr/>";
    window = std::make_unique<TFrmVersion>();
    image = window->findChild<QLabel*>(QStringLiteral("Image1"));
    label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    closeButton = window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(image && label && closeButton);
  }
  void TearDown() override {
    window.reset();
    unsetenv("ZOQ_WEB_SERVER_BASE");
  }
  // What the stubs logged, once no further line arrives for a while.
  std::vector<std::string> opened(std::size_t expected) const {
    stubs.lines(expected);
    return stubs.lines(expected + 1, 300);
  }

  RecordingStubs stubs;
  std::string base;
  std::string productOpened;
  std::unique_ptr<TFrmVersion> window;
  QLabel* image = nullptr;
  QLabel* label = nullptr;
  QToolButton* closeButton = nullptr;
};

TEST_F(AboutWindow, StartsHiddenWithItsLayout) {
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(window->windowTitle().toStdString(), std::string("关于..."));
  EXPECT_EQ(label->text().toStdString(), std::string(21, '_'));
  EXPECT_EQ(closeButton->text().toStdString(), std::string("关闭"));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(245, 250, 254));
  EXPECT_EQ(window->font().pixelSize(), 21);
  EXPECT_TRUE(label->font().underline());
  EXPECT_FALSE(label->autoFillBackground()) << "the picture shows through the label";

  window->Show();
  ASSERT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMaximized());
  auto placed = [&](QWidget* w) {
    const QPoint p = w->mapTo(window.get(), QPoint(0, 0));
    return w->objectName().toStdString() + " " + std::to_string(p.x()) + "," + std::to_string(p.y()) + " " +
           std::to_string(w->width()) + "x" + std::to_string(w->height());
  };
  EXPECT_EQ(
      (std::vector<std::string>{placed(window.get()), placed(image), placed(label), placed(closeButton)}),
      (std::vector<std::string>{"TFrmVersion 0,0 380x254", "Image1 10,15 356x228", "Label1 118,128 236x21",
                                "SpeedButton1 252,205 57x26"}));
  EXPECT_EQ(std::to_string(window->x()) + "," + std::to_string(window->y()), "385,237");
  EXPECT_TRUE(drawsButtonFace(closeButton)) << "a picture button, like the main window's";
}

TEST_F(AboutWindow, PictureHoldsTheAboutPictureUnscaled) {
  const QPixmap picture = image->pixmap();
  EXPECT_EQ(std::to_string(picture.width()) + "x" + std::to_string(picture.height()), "358x218");
  EXPECT_FALSE(image->hasScaledContents());
  EXPECT_EQ(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

// The label draws the line under the picture's address; a font taller than the label
// must not push it out of sight.
TEST_F(AboutWindow, LabelDrawsItsLineInsideItsArea) {
  window->Show();
  const QImage drawn = label->grab().toImage();
  int longestDarkRun = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    int run = 0;
    for (int x = 0; x < drawn.width(); ++x) {
      run = qGray(drawn.pixel(x, y)) < 128 ? run + 1 : 0;
      longestDarkRun = std::max(longestDarkRun, run);
    }
  }
  EXPECT_GE(longestDarkRun, 150);
}

struct Press {
  const char* name;
  const char* target;  // object name
  Qt::MouseButton button;
};

void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }

class AboutWindowPress : public AboutWindow, public ::testing::WithParamInterface<Press> {};

TEST_P(AboutWindowPress, OpensTheProductPageOncePerPress) {
  window->Show();
  QWidget* target = GetParam().target == std::string("Label1") ? static_cast<QWidget*>(label) : image;
  // On the label's middle, or on the picture's top-left, away from the label and the button.
  const QPoint at = target == label ? label->rect().center() : QPoint(20, 20);
  QTest::mousePress(target, GetParam().button, {}, at);
  QTest::mouseRelease(target, GetParam().button, {}, at);
  EXPECT_EQ(opened(1), std::vector<std::string>{productOpened});

  QTest::mouseClick(target, GetParam().button, {}, at);
  EXPECT_EQ(opened(2), (std::vector<std::string>{productOpened, productOpened}))
      << "every press opens it again";
}

// Through the window system, as a user's double click comes: two presses, two openings.
TEST_P(AboutWindowPress, DoubleClickOpensThePageTwice) {
  window->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QWidget* target = GetParam().target == std::string("Label1") ? static_cast<QWidget*>(label) : image;
  const QPoint at = target->mapTo(window.get(), target == label ? label->rect().center() : QPoint(20, 20));
  QTest::mouseDClick(window->windowHandle(), GetParam().button, {}, at);
  EXPECT_EQ(opened(2), (std::vector<std::string>{productOpened, productOpened}));
}

const Press kPresses[] = {
    {"PictureLeft", "Image1", Qt::LeftButton},     {"PictureRight", "Image1", Qt::RightButton},
    {"PictureMiddle", "Image1", Qt::MiddleButton}, {"LabelLeft", "Label1", Qt::LeftButton},
    {"LabelRight", "Label1", Qt::RightButton},     {"LabelMiddle", "Label1", Qt::MiddleButton},
};

INSTANTIATE_TEST_SUITE_P(Presses, AboutWindowPress, ::testing::ValuesIn(kPresses),
                         [](const ::testing::TestParamInfo<Press>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(AboutWindow, CloseButtonHidesAndOpensNothing) {
  window->Show();
  QPointer<TFrmVersion> alive(window.get());
  QTest::mouseClick(closeButton, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(alive.isNull());
  EXPECT_EQ(opened(0), std::vector<std::string>{});

  window->Show();
  EXPECT_TRUE(window->isVisible());
  window->close();
  EXPECT_FALSE(window->isVisible());
  ASSERT_FALSE(alive.isNull());
}

TEST_F(AboutWindow, ClosingTheOnlyVisibleWindowKeepsTheProgramRunning) {
  QTimer::singleShot(0, window.get(), [&] {
    window->Show();
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QTimer::singleShot(100, window.get(), [] { QCoreApplication::exit(7); });
  });
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(AboutWindow, ShowWhileOpenBringsTheSameWindowToTheFront) {
  window->Show();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window->Show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TFrmVersion*>(w) && w->isVisible()) ++shown;
  EXPECT_EQ(shown, 1);
}

}  // namespace
