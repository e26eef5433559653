// Loading an 8000 x 6000 chart (white, a grid, axes, curves and some noise) from PNG and JPEG
// files written to a temporary folder at start, from the page cache, one thread:
//   BM_LoadPngFile, BM_LoadJpegFile, BM_LoadProgressiveJpegFile  our readers from the path:
//                                     read and decode into a picture
//   BM_OpenCv*, BM_Vips*, BM_Pillow*  the peers' readers on the same files (peers.h), warm;
//                                     BM_*Fresh the same on a fresh heap, run last
//   BM_TurboJpeg*ReusedBuffer         TurboJPEG's own decode of the file's bytes in memory into
//                                     a buffer already touched: the limit of a JPEG load
//   BM_QtPngReader, BM_QtJpegReader   Qt's QImageReader on the same files (when Qt is built), in
//                                     the format it gives (RGB32), nothing converted
//   BM_LoadPdfPage, BM_Poppler*,      a vector chart on a US Letter page drawn at 300 dots per
//   BM_Pdftoppm, BM_VipsPdfPage       inch (2550 x 3300): our reader, poppler's drawing with cairo
//                                     into a fresh cairo picture (the limit of a PDF load), and
//                                     the peers: pdftoppm writing the page as PPM, libvips'
//                                     pdfload
//   BM_DecoderPdfPage                 the program's load of the page, drawn in plotmeter-decoder
//   BM_LoadPhotoPdfPage, ...          the same of a page holding a 4000 x 3000 JPEG photo
// The PNG is 8-bit RGB at libpng's default compression (level 6), the palette PNGs (the chart of
// chart.h at 8000 x 6000 and at a screen's 1920 x 1080) the same with 8-bit indices; the JPEGs
// are quality 90, 4:2:0, baseline and progressive. Loads run 20 times each, one load a run, and
// stand by their median; ours are compared with the fastest peer.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cairo.h>
#include <poppler.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "JpegReader.h"
#include "PdfReader.h"
#include "PngReader.h"
#include "chart.h"
#include "figures.h"
#include "peers.h"
#include "picture_files.h"
#ifdef PLOTMETER_BENCH_DECODER
#include "DecoderClient.h"
#endif

namespace plotmeter {
namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;
constexpr bench::Sides kScreen = {1920, 1080};  // a screenshot's

// R, G, B bytes of a chart: what plotting programs draw, with the specks of a scan.
std::vector<unsigned char> ChartPixels() {
  std::vector<unsigned char> rgb(kPixels * 3, 255);
  const auto set = [&rgb](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    unsigned char* p = &rgb[(std::size_t{static_cast<std::size_t>(y)} * kWidth + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (x % 200 == 0 || y % 200 == 0) set(x, y, 220, 220, 220);
  for (int t = 0; t < 4; ++t) {  // axes, 4 pixels wide
    for (int x = 400; x < kWidth; ++x) set(x, kHeight - 400 + t, 0, 0, 0);
    for (int y = 0; y < kHeight - 400; ++y) set(400 + t, y, 0, 0, 0);
  }
  const unsigned char colours[3][3] = {{220, 30, 30}, {30, 60, 200}, {20, 150, 40}};
  for (int c = 0; c < 3; ++c) {
    for (int x = 404; x < kWidth; ++x) {
      const int y = static_cast<int>(3000 + (1200 - 300 * c) * std::sin(x / (500.0 + 150 * c)));
      for (int t = -2; t <= 2; ++t) set(x, y + t, colours[c][0], colours[c][1], colours[c][2]);
    }
  }
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < kPixels / 100; ++i) {
    const unsigned char v = static_cast<unsigned char>(rng() % 256);
    set(static_cast<int>(rng() % kWidth), static_cast<int>(rng() % kHeight), v, v, v);
  }
  return rgb;
}

void WritePng(const std::string& path, const std::vector<unsigned char>& rgb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, &rgb[std::size_t{static_cast<std::size_t>(y)} * kWidth * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The chart of `sides` as a palette PNG, as screenshots are saved: its greys in 128 levels, then
// its other colours (the curves'), as long as the palette has room; libpng's default compression.
void WritePalettePng(const std::string& path, bench::Sides sides) {
  const std::vector<unsigned char> rgb = bench::ChartRgb(sides);
  std::vector<png_color> colours(128);
  for (int i = 0; i < 128; ++i) {
    const png_byte v = static_cast<png_byte>((i * 255 + 63) / 127);
    colours[i] = {v, v, v};
  }
  std::vector<png_byte> indices(sides.Pixels());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const unsigned char* p = &rgb[i * 3];
    if (p[0] == p[1] && p[1] == p[2]) {
      indices[i] = static_cast<png_byte>((p[0] * 127 + 127) / 255);
      continue;
    }
    std::size_t c = 128;
    while (c < colours.size() &&
           (colours[c].red != p[0] || colours[c].green != p[1] || colours[c].blue != p[2]))
      ++c;
    if (c == colours.size() && c < 256) colours.push_back({p[0], p[1], p[2]});
    indices[i] = static_cast<png_byte>(c < 256 ? c : 0);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, sides.width, sides.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  for (int y = 0; y < sides.height; ++y) png_write_row(png, &indices[std::size_t(y) * sides.width]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void WriteJpeg(const std::string& path, const std::vector<unsigned char>& rgb, int flags) {
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, flags);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
  tjFree(jpeg);
  tjDestroy(tj);
}

// The bench files, written once and removed at exit.
class BenchFiles {
 public:
  BenchFiles()
      : folder_("plotmeter_picture_bench_"),
        png_(folder_.File("chart-8000x6000.png")),
        palettePng_(folder_.File("chart-8000x6000-palette.png")),
        screenPalettePng_(folder_.File("chart-1920x1080-palette.png")),
        jpeg_(folder_.File("chart-8000x6000.jpg")),
        progressive_(folder_.File("chart-8000x6000-progressive.jpg")) {
    const std::vector<unsigned char> rgb = ChartPixels();
    WritePng(png_, rgb);
    WritePalettePng(palettePng_, {kWidth, kHeight});
    WritePalettePng(screenPalettePng_, kScreen);
    WriteJpeg(jpeg_, rgb, 0);
    WriteJpeg(progressive_, rgb, TJFLAG_PROGRESSIVE);
  }
  const std::string& Png() const { return png_; }
  const std::string& PalettePng() const { return palettePng_; }
  const std::string& ScreenPalettePng() const { return screenPalettePng_; }
  const std::string& Jpeg() const { return jpeg_; }
  const std::string& Progressive() const { return progressive_; }

 private:
  bench::TempFolder folder_;
  std::string png_, palettePng_, screenPalettePng_, jpeg_, progressive_;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

// TurboJPEG's decode of the file's bytes, read once, into one buffer touched before: the
// fastest a JPEG of these sides decodes here.
void TurboJpegReusedBuffer(benchmark::State& state, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::vector<unsigned char> out(kPixels * 4, 0);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    if (tjDecompress2(tj, jpeg.data(), jpeg.size(), out.data(), kWidth, kWidth * 4, kHeight,
                      TJPF_RGBX, 0) != 0) {
      state.SkipWithError("TurboJPEG did not decode the bench file");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
  bench::SetPixelRate(state, kPixels);
}

// Ours and every peer on one file of `pixels` pixels, each peer warm and on a fresh heap
// (peers.h); ours are compared with the fastest of each.
#define PLOTMETER_PEER(Peer, Kind, file, pixels, manualTime)                              \
  void BM_##Peer##Kind(benchmark::State& state) {                                         \
    bench::Peer##ReadEachIteration(state, Files().file(), pixels);                        \
  }                                                                                       \
  BENCHMARK(BM_##Peer##Kind)->Apply([](auto* b) { bench::Repeated(b, 20, manualTime); }); \
  void BM_##Peer##Kind##Fresh(benchmark::State& state) {                                  \
    bench::Peer##FreshReadEachIteration(state, Files().file(), pixels);                   \
  }                                                                                       \
  PLOTMETER_LAST(Peer##Kind##Fresh, manualTime)
#define PLOTMETER_READERS(Kind, Load, file, pixels)                                            \
  void BM_##Load(benchmark::State& state) {                                                    \
    bench::LoadEachIteration<Load>(state, Files().file(), pixels);                             \
  }                                                                                            \
  BENCHMARK(BM_##Load)->Apply([](auto* b) { bench::Repeated(b); });                            \
  PLOTMETER_PEER(OpenCv, Kind, file, pixels, false);                                           \
  PLOTMETER_PEER(Vips, Kind, file, pixels, false);                                             \
  PLOTMETER_PEER(Pillow, Kind, file, pixels, true);                                            \
  PLOTMETER_RATIO("BM_" #Load "/real_time", "BM_OpenCv" #Kind "/real_time", "ms");             \
  PLOTMETER_RATIO("BM_" #Load "/real_time", "BM_Vips" #Kind "/real_time", "ms");               \
  PLOTMETER_RATIO("BM_" #Load "/real_time", "BM_Pillow" #Kind "/manual_time", "ms");           \
  PLOTMETER_RATIO_FASTEST("BM_" #Load "/real_time", "ms", "BM_OpenCv" #Kind "/real_time",      \
                          "BM_Vips" #Kind "/real_time", "BM_Pillow" #Kind "/manual_time");     \
  PLOTMETER_RATIO_FASTEST("BM_" #Load "/real_time", "ms", "BM_OpenCv" #Kind "Fresh/real_time", \
                          "BM_Vips" #Kind "Fresh/real_time",                                   \
                          "BM_Pillow" #Kind "Fresh/manual_time")

DecodedPicture LoadProgressiveJpegFile(const std::string& path, ILoadQuestions& questions) {
  return LoadJpegFile(path, questions);
}

DecodedPicture LoadPalettePngFile(const std::string& path, ILoadQuestions& questions) {
  return LoadPngFile(path, questions);
}
DecodedPicture LoadScreenPalettePngFile(const std::string& path, ILoadQuestions& questions) {
  return LoadPngFile(path, questions);
}

PLOTMETER_READERS(Png, LoadPngFile, Png, kPixels);
PLOTMETER_READERS(PalettePng, LoadPalettePngFile, PalettePng, kPixels);
PLOTMETER_READERS(ScreenPalettePng, LoadScreenPalettePngFile, ScreenPalettePng, kScreen.Pixels());
PLOTMETER_READERS(Jpeg, LoadJpegFile, Jpeg, kPixels);
PLOTMETER_READERS(ProgressiveJpeg, LoadProgressiveJpegFile, Progressive, kPixels);

void BM_TurboJpegReusedBuffer(benchmark::State& state) {
  TurboJpegReusedBuffer(state, Files().Jpeg());
}
BENCHMARK(BM_TurboJpegReusedBuffer)->Apply([](auto* b) { bench::Repeated(b); });
void BM_TurboJpegProgressiveReusedBuffer(benchmark::State& state) {
  TurboJpegReusedBuffer(state, Files().Progressive());
}
BENCHMARK(BM_TurboJpegProgressiveReusedBuffer)->Apply([](auto* b) { bench::Repeated(b); });
PLOTMETER_RATIO("BM_LoadJpegFile/real_time", "BM_TurboJpegReusedBuffer/real_time", "ms");
PLOTMETER_RATIO("BM_LoadProgressiveJpegFile/real_time",
                "BM_TurboJpegProgressiveReusedBuffer/real_time", "ms");

#ifdef PLOTMETER_BENCH_QT
void BM_QtPngReader(benchmark::State& state) {
  bench::QtReadEachIteration(state, Files().Png(), "png", kPixels);
}
BENCHMARK(BM_QtPngReader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtJpegReader(benchmark::State& state) {
  bench::QtReadEachIteration(state, Files().Jpeg(), "jpeg", kPixels);
}
BENCHMARK(BM_QtJpegReader)->Unit(benchmark::kMillisecond)->UseRealTime();

PLOTMETER_RATIO("BM_LoadPngFile/real_time", "BM_QtPngReader/real_time", "ms");
PLOTMETER_RATIO("BM_LoadJpegFile/real_time", "BM_QtJpegReader/real_time", "ms");
#endif

// --- A PDF page ----------------------------------------------------------------------------

constexpr int kPdfDotsPerInch = 300;
constexpr std::size_t kPdfPixels = std::size_t{2550} * 3300;  // 612 x 792 points at 300 dpi

// The PDF file of `objects`, numbered from 1, the first the catalogue.
std::string PdfOf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    const std::string n = std::to_string(offset);
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A US Letter page with a vector chart as plotting programs write one: a grid, axes, three
// curves of 2000 segments each, labels.
std::string ChartPdf() {
  std::string ops = "0.86 0.86 0.86 RG 0.5 w\n";
  for (int i = 0; i <= 20; ++i) {
    const int x = 60 + i * 25, y = 100 + i * 30;
    ops += std::to_string(x) + " 100 m " + std::to_string(x) + " 700 l S 60 " + std::to_string(y) +
           " m 560 " + std::to_string(y) + " l S\n";
  }
  ops += "0 0 0 RG 1.5 w 60 100 m 560 100 l S 60 100 m 60 700 l S\n";
  const char* colours[3] = {"0.86 0.12 0.12", "0.12 0.24 0.78", "0.08 0.59 0.16"};
  for (int c = 0; c < 3; ++c) {
    ops += std::string(colours[c]) + " RG 1.2 w";
    for (int i = 0; i <= 2000; ++i) {
      const double x = 60 + i * 0.25, y = 400 + (200 - 50 * c) * std::sin(i / (100.0 + 30 * c));
      ops += " " + std::to_string(x) + " " + std::to_string(y) + (i ? " l" : " m");
    }
    ops += " S\n";
  }
  for (int i = 0; i <= 10; ++i)
    ops += "BT /F1 10 Tf " + std::to_string(55 + i * 50) + " 85 Td (" + std::to_string(i) +
           ") Tj ET\n";
  return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                " /Resources << /Font << /F1 5 0 R >> >> >>",
                "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// A US Letter page holding a photo as scanners and img2pdf write one: a 4000 x 3000 JPEG
// (quality 90, 4:2:0) drawn across the page's width, a margin above and below.
std::string PhotoPdf() {
  constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
  std::vector<unsigned char> rgb(std::size_t{kPhotoWidth} * kPhotoHeight * 3);
  std::mt19937 rng(11);
  for (int y = 0; y < kPhotoHeight; ++y)
    for (int x = 0; x < kPhotoWidth; ++x) {
      unsigned char* p = &rgb[(std::size_t(y) * kPhotoWidth + x) * 3];
      const double shade = 0.5 + 0.5 * std::sin(x / 300.0) * std::cos(y / 200.0);
      p[0] = static_cast<unsigned char>(40 + 180 * shade + rng() % 24);
      p[1] = static_cast<unsigned char>(90 + 120 * (1 - shade) + rng() % 24);
      p[2] = static_cast<unsigned char>(60 + 100 * shade * shade + rng() % 24);
    }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, rgb.data(), kPhotoWidth, 0, kPhotoHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90,
              0);
  const std::string data(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(tj);
  const std::string ops = "q 612 0 0 459 0 166.5 cm /Im1 Do Q\n";
  return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                " /Resources << /XObject << /Im1 5 0 R >> >> >>",
                "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream",
                "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kPhotoWidth) +
                    " /Height " + std::to_string(kPhotoHeight) +
                    " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                    std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream"});
}

const std::string& PhotoPdfFile() {
  static const bench::TempFolder folder("plotmeter-bench-photo-pdf-");
  static const std::string path = [] {
    const std::string file = folder.File("photo-letter.pdf");
    std::ofstream(file, std::ios::binary) << PhotoPdf();
    return file;
  }();
  return path;
}

const std::string& PdfFile() {
  static const bench::TempFolder folder("plotmeter-bench-pdf-");
  static const std::string path = [] {
    const std::string file = folder.File("chart-letter.pdf");
    std::ofstream(file, std::ios::binary) << ChartPdf();
    return file;
  }();
  return path;
}

// The first page at 300 dots per inch, whatever its size.
class BenchPage final : public ILoadQuestions {
 public:
  std::uint64_t LargePictureBytes() const override { return ~std::uint64_t{0}; }
  bool AgreeToLargePicture(const PictureSize&) override { return true; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{1, kPdfDotsPerInch}; }
};

DecodedPicture LoadPdfPage(const std::string& path, ILoadQuestions&) {
  BenchPage page;
  return LoadPdfFile(path, page);
}

void LoadPdfPageEachIteration(benchmark::State& state, const std::string& path) {
  bench::LoadEachIteration<LoadPdfPage>(state, path, kPdfPixels);
}

#ifdef PLOTMETER_BENCH_DECODER
// The program's load: the page drawn in plotmeter-decoder, its pixels mapped from the memfd.
DecodedPicture LoadPdfPageInDecoder(const std::string& path, ILoadQuestions&) {
  BenchPage page;
  return LoadFileInDecoder(path, page, BlockingDecoderWait());
}

void LoadPdfPageInDecoderEachIteration(benchmark::State& state, const std::string& path) {
  StartDecoderAhead();
  bench::LoadEachIteration<LoadPdfPageInDecoder>(state, path, kPdfPixels);
}
#else
void LoadPdfPageInDecoderEachIteration(benchmark::State& state, const std::string&) {
  state.SkipWithError("no decoder process on this system");
}
#endif

// poppler's own: the document opened from the file, the page drawn with cairo into a fresh
// cairo picture of its size, nothing converted.
void PopplerRenderPage(benchmark::State& state, const std::string& path) {
  const std::string uri = "file://" + path;
  for (auto _ : state) {
    PopplerDocument* doc = poppler_document_new_from_file(uri.c_str(), nullptr, nullptr);
    PopplerPage* page = doc ? poppler_document_get_page(doc, 0) : nullptr;
    if (!page) {
      if (doc) g_object_unref(doc);
      return state.SkipWithError("poppler did not open the bench file");
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2550, 3300);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPdfDotsPerInch / 72.0, kPdfDotsPerInch / 72.0);
    poppler_page_render(page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
    g_object_unref(page);
    g_object_unref(doc);
  }
  bench::SetPixelRate(state, kPdfPixels);
}

// pdftoppm, as a user would run it, writing the page as PPM beside the file.
void Pdftoppm(benchmark::State& state, const std::string& path) {
  const std::string command = "pdftoppm -cropbox -singlefile -r " +
                              std::to_string(kPdfDotsPerInch) + " '" + path + "' '" + path +
                              "-page' 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      return state.SkipWithError("pdftoppm did not draw the bench file (poppler-utils)");
  }
  bench::SetPixelRate(state, kPdfPixels);
}

// libvips' pdfload (poppler's GLib interface drawing with cairo), the page to a memory image.
void VipsPdfPage(benchmark::State& state, const std::string& path) {
  bench::VipsReadEachIteration(state, path + "[dpi=" + std::to_string(kPdfDotsPerInch) + "]",
                               kPdfPixels);
}
void VipsFreshPdfPage(benchmark::State& state, const std::string& path) {
  bench::FreshHeap();
  VipsPdfPage(state, path);
}

// Ours, poppler's own drawing, and the peers on one page. The peers are the tools a user would
// pick instead; poppler's own drawing, which our reader runs and then turns into the picture,
// is the limit. pdftoppm runs in a process of its own, its heap fresh each time.
#define PLOTMETER_PDF(Kind, file)                                                                  \
  void BM_Load##Kind##Page(benchmark::State& state) { LoadPdfPageEachIteration(state, file()); }   \
  BENCHMARK(BM_Load##Kind##Page)->Apply([](auto* b) { bench::Repeated(b); });                      \
  void BM_Decoder##Kind##Page(benchmark::State& state) {                                           \
    LoadPdfPageInDecoderEachIteration(state, file());                                              \
  }                                                                                                \
  BENCHMARK(BM_Decoder##Kind##Page)->Apply([](auto* b) { bench::Repeated(b); });                   \
  void BM_Poppler##Kind##RenderPage(benchmark::State& state) { PopplerRenderPage(state, file()); } \
  BENCHMARK(BM_Poppler##Kind##RenderPage)->Apply([](auto* b) { bench::Repeated(b); });             \
  void BM_##Kind##toppm(benchmark::State& state) { Pdftoppm(state, file()); }                      \
  BENCHMARK(BM_##Kind##toppm)->Apply([](auto* b) { bench::Repeated(b); });                         \
  void BM_Vips##Kind##Page(benchmark::State& state) { VipsPdfPage(state, file()); }                \
  BENCHMARK(BM_Vips##Kind##Page)->Apply([](auto* b) { bench::Repeated(b); });                      \
  void BM_Vips##Kind##PageFresh(benchmark::State& state) { VipsFreshPdfPage(state, file()); }      \
  PLOTMETER_LAST(Vips##Kind##PageFresh, false);                                                    \
  PLOTMETER_RATIO("BM_Load" #Kind "Page/real_time", "BM_Poppler" #Kind "RenderPage/real_time",     \
                  "ms");                                                                           \
  PLOTMETER_RATIO("BM_Load" #Kind "Page/real_time", "BM_" #Kind "toppm/real_time", "ms");          \
  PLOTMETER_RATIO("BM_Load" #Kind "Page/real_time", "BM_Vips" #Kind "Page/real_time", "ms");       \
  PLOTMETER_RATIO_FASTEST("BM_Load" #Kind "Page/real_time", "ms", "BM_" #Kind "toppm/real_time",   \
                          "BM_Vips" #Kind "Page/real_time");                                       \
  PLOTMETER_RATIO_FASTEST("BM_Load" #Kind "Page/real_time", "ms", "BM_" #Kind "toppm/real_time",   \
                          "BM_Vips" #Kind "PageFresh/real_time");                                  \
  PLOTMETER_RATIO("BM_Decoder" #Kind "Page/real_time", "BM_" #Kind "toppm/real_time", "ms")

PLOTMETER_PDF(Pdf, PdfFile);
PLOTMETER_PDF(PhotoPdf, PhotoPdfFile);

}  // namespace
}  // namespace plotmeter
