/*
 * Moves pixels between the simulated framebuffer's file, an image held as 32-bit words, and PNG
 * files. Capture reads the header first, proves that the wanted rows lie inside the file, and then
 * copies them without the line padding. WritePng and ReadPng convert between those words and PNG
 * byte order through libpng's simplified API, and must be called with the same bRaw to undo each
 * other. Failures come back as false with a message in sErr.
 */
#include "screenshot/fbshot.h"

#include <fcntl.h>
#include <png.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/fbdev.h"
#include "linux/fbsim.h"

namespace fbshot {

namespace {

// Repeats pread until the whole range has arrived, since one call may return fewer bytes than
// asked. End of file counts as failure, so true means that the buffer is completely filled.
bool ReadAt(int iFd, uint8_t* p, size_t uBytes, uint64_t uOff) {
  while (uBytes > 0) {
    ssize_t n = pread(iFd, p, uBytes, static_cast<off_t>(uOff));
    if (n <= 0) return false;
    p += n;
    uBytes -= static_cast<size_t>(n);
    uOff += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool Capture(const std::string& sFbFile, int iBuffer, image& out, std::string& sErr) {
  int iFd = open(sFbFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (iFd < 0) {
    sErr = "cannot open " + sFbFile + ": " + strerror(errno);
    return false;
  }
  uint8_t hdr[fbsim::HDR_USED];
  struct stat st;
  bool bOk = fstat(iFd, &st) == 0 && ReadAt(iFd, hdr, sizeof(hdr), 0);
  if (!bOk || memcmp(hdr + fbsim::HDR_MAGIC, fbsim::HDR_MAGIC_TEXT, 8) != 0) {
    close(iFd);
    sErr = sFbFile + " is not a simulated framebuffer";
    return false;
  }
  const uint64_t uData = fb::GetU32(hdr, fbsim::HDR_HEADER_BYTES);
  const uint32_t uW = fb::GetU32(hdr, fbsim::HDR_XRES), uH = fb::GetU32(hdr, fbsim::HDR_YRES);
  const uint32_t uLine = fb::GetU32(hdr, fbsim::HDR_LINE_LENGTH);
  const uint32_t uVirt = fb::GetU32(hdr, fbsim::HDR_YRES_VIRTUAL);
  const uint32_t uYOff = fb::GetU32(hdr, fbsim::HDR_YOFFSET);
  const uint32_t uBpp = fb::GetU32(hdr, fbsim::HDR_BITS_PER_PIXEL);
  // The program asks for three buffers of one span each.
  const uint32_t uSpan = uVirt / 3;
  uint64_t uRow;
  // The caps on width and height limit the later pixel allocation to 16384 x 16384 words, which is
  // 1 GiB. 4ull makes the line length comparison 64-bit.
  if (uBpp != 32 || uW == 0 || uH == 0 || uW > 16384 || uH > 16384 || uLine < 4ull * uW || uSpan < uH) {
    sErr = sFbFile + " holds no 32-bit triple buffer";
    close(iFd);
    return false;
  }
  // With 1440 virtual rows the span is 480, so buffer 2 starts at row 960. A negative index
  // follows the y offset in the header instead, which may be any row.
  if (iBuffer < 0)
    uRow = uYOff;
  else if (iBuffer <= 2)
    uRow = static_cast<uint64_t>(uSpan) * static_cast<uint32_t>(iBuffer);
  else {
    sErr = "no buffer " + std::to_string(iBuffer);
    close(iFd);
    return false;
  }
  const uint64_t uStart = uData + uRow * uLine;
  // The row test must come first: once uRow + uH fits in the 32-bit uVirt, the byte sum on the
  // right cannot wrap around 64 bits. It also catches a y offset too close to the end of the
  // virtual area.
  if (uRow + uH > uVirt || uStart + static_cast<uint64_t>(uH) * uLine > static_cast<uint64_t>(st.st_size)) {
    sErr = sFbFile + " is cut short";
    close(iFd);
    return false;
  }
  out.uWidth = uW;
  out.uHeight = uH;
  out.pixels.assign(static_cast<size_t>(uW) * uH, 0);
  std::vector<uint8_t> row(uW * 4u);
  // Rows are uLine bytes apart in the file but uW words apart in the image. A failed read stops
  // both loops and leaves out with its size set and the remaining pixels zero, so callers must not
  // use it after false.
  for (uint32_t y = 0; y < uH && bOk; ++y) {
    bOk = ReadAt(iFd, row.data(), row.size(), uStart + static_cast<uint64_t>(y) * uLine);
    for (uint32_t x = 0; x < uW && bOk; ++x) out.pixels[static_cast<size_t>(y) * uW + x] = fb::GetU32(row.data(), 4u * x);
  }
  close(iFd);
  if (!bOk) sErr = "cannot read " + sFbFile;
  return bOk;
}

bool WritePng(const std::string& sFile, const image& img, bool bRaw, std::string& sErr) {
  const uint32_t uChannels = bRaw ? 4 : 3;
  std::vector<uint8_t> bytes(static_cast<size_t>(img.uWidth) * img.uHeight * uChannels);
  // The stored word 0x80402010 becomes the bytes 40 20 10, followed by 80 when raw. The buffer is
  // sized from width and height but the loop runs over pixels, so pixels must hold exactly width
  // times height words.
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    const uint32_t p = img.pixels[i];
    bytes[i * uChannels + 0] = static_cast<uint8_t>(p >> 16);
    bytes[i * uChannels + 1] = static_cast<uint8_t>(p >> 8);
    bytes[i * uChannels + 2] = static_cast<uint8_t>(p);
    if (bRaw) bytes[i * uChannels + 3] = static_cast<uint8_t>(p >> 24);
  }
  png_image png;
  memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  png.width = img.uWidth;
  png.height = img.uHeight;
  png.format = bRaw ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, sFile.c_str(), 0, bytes.data(), 0, nullptr)) {
    sErr = std::string("cannot write ") + sFile + ": " + png.message;
    return false;
  }
  return true;
}

bool ReadPng(const std::string& sFile, bool bRaw, image& out, std::string& sErr) {
  png_image png;
  memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, sFile.c_str())) {
    sErr = std::string("cannot read ") + sFile + ": " + png.message;
    return false;
  }
  // The format has to be set after the header is read and before PNG_IMAGE_SIZE, which computes
  // the buffer size from it.
  png.format = bRaw ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const uint32_t uChannels = bRaw ? 4 : 3;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    sErr = std::string("cannot decode ") + sFile + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  out.uWidth = png.width;
  out.uHeight = png.height;
  out.pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* b = &bytes[i * uChannels];
    out.pixels[i] = (bRaw ? static_cast<uint32_t>(b[3]) << 24 : 0xFF000000u) | (static_cast<uint32_t>(b[0]) << 16) |
                    (static_cast<uint32_t>(b[1]) << 8) | b[2];
  }
  return true;
}

}  // namespace fbshot
