#include "jpeg.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace jpeg {
namespace {

// Larger pictures are refused rather than allocated: no picture of the tool comes near.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// libjpeg pads a truncated file with grey and only warns; such a picture is refused.
void onMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// Adobe's CMYK JPEGs store the inks inverted.
void cmykToRgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const int c = inverted ? cmyk[0] : 255 - cmyk[0];
    const int m = inverted ? cmyk[1] : 255 - cmyk[1];
    const int y = inverted ? cmyk[2] : 255 - cmyk[2];
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    rgb[0] = uchar(c * k / 255);
    rgb[1] = uchar(m * k / 255);
    rgb[2] = uchar(y * k / 255);
  }
}

// Kept apart from decode() so that the long jump out of libjpeg crosses no frame with
// C++ objects: `out` lives in the caller, the structures here are plain C.
bool decodeInto(const unsigned char* data, unsigned long size, QImage& out) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.truncated = false;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);

  if (cinfo.output_width == 0 || cinfo.output_height == 0 ||
      static_cast<long long>(cinfo.output_width) * cinfo.output_height > kMaxPixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  out = QImage(int(cinfo.output_width), int(cinfo.output_height),
               grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (out.isNull()) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The pool belongs to libjpeg and goes with jpeg_destroy_decompress, also on an error.
  JSAMPARRAY cmykRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                         cinfo.output_width * 4, 1)
                            : nullptr;
  while (cinfo.output_scanline < cinfo.output_height) {
    uchar* line = out.scanLine(int(cinfo.output_scanline));
    if (cmyk) {
      jpeg_read_scanlines(&cinfo, cmykRow, 1);
      cmykToRgb(cmykRow[0], line, cinfo.output_width, cinfo.saw_Adobe_marker);
    } else {
      JSAMPROW row = line;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return !err.truncated;
}

}  // namespace

bool looksLikeJpeg(const QByteArray& bytes) {
  return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

QImage decode(const QByteArray& bytes) {
  if (!looksLikeJpeg(bytes)) return {};
  QImage image;
  if (!decodeInto(reinterpret_cast<const unsigned char*>(bytes.constData()),
                  static_cast<unsigned long>(bytes.size()), image))
    return {};
  return image;
}

}  // namespace jpeg
