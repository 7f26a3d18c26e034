// The built-in pictures: every one decodes with its size, the tab strip is the bitmap file
// the tab row expects, names are found without regard to case, and the JPEG decoder
// refuses damaged data.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QtEndian>
#include <cstdlib>

#include "platform/jpeg.h"
#include "platform/resource.h"

namespace {

// The jpeg flag does two jobs: it is the answer expected from looksLikeJpeg, and it picks the rows
// that go straight through jpeg::decode.
struct PictureCase {
  const char* path;
  QSize size;
  bool jpeg;
};

const PictureCase kPictures[] = {
    {":/pictures/frame-top-left.png", {14, 15}, false},
    {":/pictures/frame-top.png", {1280, 15}, false},
    {":/pictures/frame-top-right.png", {14, 15}, false},
    {":/pictures/frame-bottom-left.png", {17, 14}, false},
    {":/pictures/frame-bottom.png", {1280, 11}, false},
    {":/pictures/frame-bottom-right.png", {17, 14}, false},
    {":/pictures/frame-left.png", {14, 1024}, false},
    {":/pictures/frame-right.png", {14, 1024}, false},
    {":/pictures/edit-frame.png", {310, 29}, false},
    {":/pictures/filelist-header.jpg", {126, 19}, true},
    {":/pictures/list-top-left.png", {9, 7}, false},
    {":/pictures/list-top.png", {144, 7}, false},
    {":/pictures/list-top-right.png", {13, 7}, false},
    {":/pictures/list-left.png", {9, 1024}, false},
    {":/pictures/list-right.png", {13, 1024}, false},
    {":/pictures/list-bottom-left.png", {9, 15}, false},
    {":/pictures/list-bottom.png", {144, 15}, false},
    {":/pictures/list-bottom-right.png", {13, 15}, false},
    {":/pictures/banner.jpg", {1925, 65}, true},
    {":/pictures/about.jpg", {358, 218}, true},
    {":/BMP/TOOLBUTTONS", {413, 30}, false},
};

TEST(Pictures, EveryPictureDecodesWithItsSize) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.path);
    const QByteArray bytes = resource::read(QString::fromLatin1(c.path));
    // A missing picture ends the whole test here, so the rows after it go unchecked; the EXPECT
    // lines below let the loop go on.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(jpeg::looksLikeJpeg(bytes), c.jpeg);
    EXPECT_EQ(resource::picture(QString::fromLatin1(c.path)).size(), c.size);
    // A JPEG is decoded a second time without resource::picture, so a failure of the decoder shows
    // even if picture got its image another way.
    if (c.jpeg) {
      EXPECT_EQ(jpeg::decode(bytes).size(), c.size);
    }
  }
}

// Our decoder against Qt's own reader where it has one: a swapped colour order or a
// shifted row would show at once on these pictures.
TEST(Pictures, JpegDecoderAgreesWithQtsReader) {
  // Qt reads JPEG through a plugin that may not be installed; without it fromData would give a
  // null image and the sizes could not agree.
  if (!QImageReader::supportedImageFormats().contains("jpeg")) GTEST_SKIP() << "Qt has no JPEG reader here";
  for (const PictureCase& c : kPictures) {
    if (!c.jpeg) continue;
    SCOPED_TRACE(c.path);
    const QByteArray bytes = resource::read(QString::fromLatin1(c.path));
    // Both images go to one 32-bit format, because the two decoders may choose different ones,
    // such as 8-bit grey for a picture without colour.
    const QImage ours = jpeg::decode(bytes).convertToFormat(QImage::Format_RGB32);
    const QImage theirs = QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32);
    // The loops run over the size of ours, so a smaller image on the other side would be read
    // outside its bounds.
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x) {
        const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
        // Keeps the largest difference of a single channel over the whole picture. With red and
        // blue swapped, (200,100,50) against (50,100,200) gives 150.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    // Decoders round differently in the inverse transform and the colour conversion, so a few
    // levels out of 255 are allowed.
    EXPECT_LE(worst, 8);
  }
}

// Reads at a byte offset in the file's byte order, whatever the machine's own. The offsets used
// here, such as 2 and 10, are not aligned for 32 bits, which reading from a plain pointer allows.
// Nothing checks the range, so the caller first makes sure that the array is long enough.
quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

TEST(Pictures, TabStripIsABottomUpTwentyFourBitBitmapFile) {
  const QByteArray bmp = resource::find(QStringLiteral("toolbuttons"), QStringLiteral("bmp"));
  // 14 bytes of file header and 40 of info header; the reads below rely on them being there.
  ASSERT_GE(bmp.size(), 54);
  EXPECT_EQ(bmp.left(2), QByteArray("BM"));
  EXPECT_EQ(le32(bmp, 2), quint32(bmp.size()));
  EXPECT_EQ(le32(bmp, 10), 54u);                             // pixels right after the headers
  EXPECT_EQ(le32(bmp, 14), 40u);                             // BITMAPINFOHEADER
  // Width and height are signed in this format: a file stored top-down would give -30 for the
  // height, not a huge number.
  EXPECT_EQ(qint32(le32(bmp, 18)), 413);                     // width
  EXPECT_EQ(qint32(le32(bmp, 22)), 30);                      // positive height: rows bottom-up
  EXPECT_EQ(le16(bmp, 26), 1);                               // planes
  EXPECT_EQ(le16(bmp, 28), 24);                              // bits per pixel
  EXPECT_EQ(le32(bmp, 30), 0u);                              // BI_RGB, uncompressed
  // A row is 413 * 3 = 1239 bytes, padded to 1240; 30 rows make 37200, and with the headers the
  // file has 37254 bytes.
  EXPECT_EQ(bmp.size(), 54 + ((413 * 3 + 3) / 4 * 4) * 30);  // rows padded to 4 bytes
}

// Each label lies over its tab: the tabs of the window font are 0-101 and 102-210 wide.
TEST(Pictures, TabStripLabelsSitOverTheirTabs) {
  const QImage strip =
      resource::decodePicture(resource::find(QStringLiteral("TOOLBUTTONS"), QStringLiteral("BMP")));
  ASSERT_EQ(strip.size(), QSize(413, 30));
  // Gives the first and last column between from and to that hold a dark pixel in rows 4 to 23, or
  // -1 and -1 when there is none. The break leaves only the loop over the rows, so the scan goes
  // on with the next column.
  auto darkColumns = [&strip](int from, int to) {
    int first = -1, last = -1;
    for (int x = from; x <= to; ++x)
      for (int y = 4; y < 24; ++y)
        if (qGray(strip.pixel(x, y)) < 110) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return std::pair{first, last};
  };
  const auto [tab1Start, tab1End] = darkColumns(0, 101);
  // Searches to the right end of the strip, not just to the tab's end at 210, so a label that runs
  // out of its tab shows as a too large end.
  const auto [tab2Start, tab2End] = darkColumns(102, 412);
  // The labels keep 4 pixels from the edges of their tabs: 4 to 97 within 0-101, and 106 to 206
  // within 102-210. A tab without dark pixels starts at -1 and fails here.
  EXPECT_GE(tab1Start, 4);
  EXPECT_LE(tab1End, 97);
  EXPECT_GE(tab2Start, 106);
  EXPECT_LE(tab2End, 206);
  EXPECT_GT(tab1End - tab1Start, 50);  // magnifier and "内容代替"
  EXPECT_GT(tab2End - tab2Start, 63);  // magnifier and "文件名代替"
}

struct LookupCase {
  const char* name;
  const char* type;
  const char* path;  // what it finds, or nullptr for nothing
};

// The rows that find nothing are near misses: a name cut short, a wrong or empty type, an empty
// name, a path that climbs out of its folder, and the name of a folder.
TEST(Resources, FindMatchesNameAndTypeWithoutRegardToCase) {
  const LookupCase cases[] = {
      {"toolbuttons", "bmp", ":/BMP/TOOLBUTTONS"},
      {"ToolButtons", "Bmp", ":/BMP/TOOLBUTTONS"},
      {"ABOUT.JPG", "Pictures", ":/pictures/about.jpg"},
      {"toolbutton", "bmp", nullptr},
      {"toolbuttons", "png", nullptr},
      {"toolbuttons", "", nullptr},
      {"", "bmp", nullptr},
      {"../BMP/TOOLBUTTONS", "bmp", nullptr},
      {"BMP", "", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.type);
    const QByteArray found = resource::find(QString::fromLatin1(c.name), QString::fromLatin1(c.type));
    // Two empty arrays would also be equal; both paths used here stand in kPictures, where the
    // size test requires that they have bytes.
    if (c.path)
      EXPECT_EQ(found, resource::read(QString::fromLatin1(c.path)));
    else
      EXPECT_TRUE(found.isEmpty());
  }
}

TEST(Resources, MissingPictureGivesNothing) {
  EXPECT_TRUE(resource::read(":/pictures/missing.png").isEmpty());
  EXPECT_TRUE(resource::picture(":/pictures/missing.png").isNull());
  EXPECT_TRUE(resource::pixmap(":/pictures/missing.jpg").isNull());
  QLabel label;
  // A size set by hand, so that a change made by showPicture for a missing picture would be seen.
  label.resize(20, 10);
  resource::showPicture(&label, ":/pictures/missing.png");
  EXPECT_TRUE(label.pixmap().isNull());
  EXPECT_EQ(label.size(), QSize(20, 10));
}

// An image that Qt cannot write leaves the array empty, so the caller first checks for JPEG
// support.
QByteArray encodeJpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  return bytes;
}

TEST(Jpeg, DamagedDataGivesANullImage) {
  const QByteArray about = resource::read(":/pictures/about.jpg");
  // Cutting an empty array would only repeat the empty case.
  ASSERT_FALSE(about.isEmpty());
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The zeros after ffe0 give that segment a length of 0, though a length counts its own 2 bytes.
  // The cut pictures must give no image at all, not the rows decoded so far.
  const Case cases[] = {
      {"empty", {}},
      {"startMarkerOnly", QByteArray::fromHex("ffd8ff")},
      {"startMarkerThenZeros", QByteArray::fromHex("ffd8ffe0") + QByteArray(64, '\0')},
      {"firstHalfOnly", about.left(about.size() / 2)},
      {"headersOnly", about.left(600)},
      {"pngBytes", resource::read(":/pictures/edit-frame.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(jpeg::decode(c.bytes).isNull());
  }
}

TEST(Jpeg, GreyscalePictureDecodesAsGrey) {
  if (!QImageReader::supportedImageFormats().contains("jpeg")) GTEST_SKIP() << "Qt has no JPEG writer here";
  // Neither side is a multiple of 8, so the last blocks are only partly used: 37 is 4 * 8 + 5 and
  // 21 is 2 * 8 + 5. The ramp ends at 36 * 6 = 216, which still fits a byte.
  QImage grey(37, 21, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) grey.scanLine(y)[x] = uchar(x * 6);
  const QImage decoded = jpeg::decode(encodeJpeg(grey));
  ASSERT_EQ(decoded.size(), grey.size());
  EXPECT_EQ(decoded.format(), QImage::Format_Grayscale8);
  // Column 30 was written as 30 * 6 = 180; the tolerance is one step of the ramp.
  EXPECT_NEAR(qGray(decoded.pixel(30, 10)), 180, 6);
}

}  // namespace
