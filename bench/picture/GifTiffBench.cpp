// Loading an 8000 x 6000 chart from GIF and TIFF files written to a temporary folder at start,
// from the page cache, one load a run:
//   BM_LoadGifFile, BM_LoadTiffFile   our readers from the path: read and decode into a picture
//   BM_OpenCvTiff, BM_Vips*, BM_Pillow*  the peers' readers on the same files (peers.h); OpenCV
//                                     reads no GIF here
//   BM_QtGifReader, BM_QtTiffReader   Qt's QImageReader (when Qt is built; TIFF through the
//                                     qt6-image-formats-plugins plugin), in the format it gives
//   BM_GiflibSlurp                    giflib's DGifSlurp of the file into its own frame of colour
//                                     indices, none turned into colours: the limit of a GIF load
//   BM_LibtiffReadRgba                libtiff's TIFFReadRGBAImageOriented of the file into a
//                                     buffer touched before: the limit of a TIFF load
// The GIF is a palette picture (the chart's greys in 128 levels and its three curve colours,
// giflib's encoder); the TIFF is 8-bit RGB, LZW, in strips of libtiff's default size, as scanners
// write it. Loads run 20 times each and stand by their median; ours are compared with each peer
// and with the fastest.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>

#include <array>
#include <string>
#include <vector>

#include "GifReader.h"
#include "TiffReader.h"
#include "chart.h"
#include "figures.h"
#include "peers.h"
#include "picture_files.h"

namespace plotmeter {
namespace {

constexpr bench::Sides kSides = {8000, 6000};

// The chart as colour indices, written by giflib: its greys in 128 levels, then its other
// colours (the curves'), as long as the table has room.
void WriteGif(const std::string& path, const std::vector<unsigned char>& rgb) {
  std::array<GifColorType, 256> colours = {};
  for (int i = 0; i < 128; ++i) {
    const GifByteType v = static_cast<GifByteType>((i * 255 + 63) / 127);
    colours[i] = {v, v, v};
  }
  int used = 128;
  std::vector<GifPixelType> indices(kSides.Pixels());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const unsigned char* p = &rgb[i * 3];
    if (p[0] == p[1] && p[1] == p[2]) {
      indices[i] = static_cast<GifPixelType>((p[0] * 127 + 127) / 255);
      continue;
    }
    int c = 128;
    while (c < used &&
           (colours[c].Red != p[0] || colours[c].Green != p[1] || colours[c].Blue != p[2]))
      ++c;
    if (c == used && used < 256) colours[used++] = {p[0], p[1], p[2]};
    indices[i] = static_cast<GifPixelType>(c < 256 ? c : 0);
  }
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  bool written = gif && map &&
                 EGifPutScreenDesc(gif, kSides.width, kSides.height, 8, 0, map) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, kSides.width, kSides.height, false, nullptr) == GIF_OK;
  for (int y = 0; written && y < kSides.height; ++y)
    written = EGifPutLine(gif, &indices[std::size_t(y) * kSides.width], kSides.width) == GIF_OK;
  if (gif) EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

// The chart as 8-bit RGB, LZW, in strips of libtiff's default size, written by libtiff.
void WriteTiff(const std::string& path, const std::vector<unsigned char>& rgb) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSides.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSides.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  std::vector<unsigned char> line(std::size_t(kSides.width) * 3);
  for (int y = 0; y < kSides.height; ++y) {
    std::copy_n(&rgb[std::size_t(y) * line.size()], line.size(), line.data());
    if (TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) < 0) break;
  }
  TIFFClose(tif);
}

// The bench files, written once and removed at exit.
class BenchFiles {
 public:
  BenchFiles()
      : folder_("plotmeter_gif_tiff_bench_"),
        gif_(folder_.File("chart-8000x6000.gif")),
        tiff_(folder_.File("chart-8000x6000-lzw.tif")) {
    const std::vector<unsigned char> chart = bench::ChartRgb(kSides);
    WriteGif(gif_, chart);
    WriteTiff(tiff_, chart);
  }
  const std::string& Gif() const { return gif_; }
  const std::string& Tiff() const { return tiff_; }

 private:
  bench::TempFolder folder_;
  std::string gif_, tiff_;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

void GiflibSlurp(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    const bool decoded = gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (decoded) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    if (gif) DGifCloseFile(gif, &error);
    if (!decoded) return state.SkipWithError("giflib did not decode the bench file");
  }
  bench::SetPixelRate(state, kSides.Pixels());
}

void LibtiffReadRgba(benchmark::State& state, const std::string& path) {
  std::vector<std::uint32_t> out(kSides.Pixels(), 0);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    const bool decoded = tif && TIFFReadRGBAImageOriented(tif, kSides.width, kSides.height,
                                                          out.data(), ORIENTATION_TOPLEFT, 1);
    if (tif) TIFFClose(tif);
    if (!decoded) return state.SkipWithError("libtiff did not decode the bench file");
    benchmark::DoNotOptimize(out.data());
  }
  bench::SetPixelRate(state, kSides.Pixels());
}

#define PLOTMETER_BENCH_OURS(Load, file)                                    \
  void BM_##Load(benchmark::State& state) {                                 \
    bench::LoadEachIteration<Load>(state, Files().file(), kSides.Pixels()); \
  }                                                                         \
  BENCHMARK(BM_##Load)->Apply([](auto* b) { bench::Repeated(b); })
// A peer's reader; manualTime for the peers that time themselves (Pillow).
#define PLOTMETER_BENCH_PEER(Peer, Kind, manualTime)                        \
  void BM_##Peer##Kind(benchmark::State& state) {                           \
    bench::Peer##ReadEachIteration(state, Files().Kind(), kSides.Pixels()); \
  }                                                                         \
  BENCHMARK(BM_##Peer##Kind)->Apply([](auto* b) { bench::Repeated(b, 20, manualTime); })
#define PLOTMETER_BENCH_LIMIT(Limit, file)                                   \
  void BM_##Limit(benchmark::State& state) { Limit(state, Files().file()); } \
  BENCHMARK(BM_##Limit)->Apply([](auto* b) { bench::Repeated(b); })

PLOTMETER_BENCH_OURS(LoadGifFile, Gif);
PLOTMETER_BENCH_PEER(Vips, Gif, false);
PLOTMETER_BENCH_PEER(Pillow, Gif, true);
PLOTMETER_BENCH_LIMIT(GiflibSlurp, Gif);

PLOTMETER_BENCH_OURS(LoadTiffFile, Tiff);
PLOTMETER_BENCH_PEER(OpenCv, Tiff, false);
PLOTMETER_BENCH_PEER(Vips, Tiff, false);
PLOTMETER_BENCH_PEER(Pillow, Tiff, true);
PLOTMETER_BENCH_LIMIT(LibtiffReadRgba, Tiff);

#ifdef PLOTMETER_BENCH_QT
void BM_QtGifReader(benchmark::State& state) {
  bench::QtReadEachIteration(state, Files().Gif(), "gif", kSides.Pixels());
}
BENCHMARK(BM_QtGifReader)->Apply([](auto* b) { bench::Repeated(b); });
void BM_QtTiffReader(benchmark::State& state) {
  bench::QtReadEachIteration(state, Files().Tiff(), "tiff", kSides.Pixels());
}
BENCHMARK(BM_QtTiffReader)->Apply([](auto* b) { bench::Repeated(b); });
#endif

PLOTMETER_RATIO("BM_LoadGifFile/real_time", "BM_VipsGif/real_time", "ms");
PLOTMETER_RATIO("BM_LoadGifFile/real_time", "BM_PillowGif/manual_time", "ms");
PLOTMETER_RATIO("BM_LoadGifFile/real_time", "BM_QtGifReader/real_time", "ms");
PLOTMETER_RATIO("BM_LoadGifFile/real_time", "BM_GiflibSlurp/real_time", "ms");
PLOTMETER_RATIO_FASTEST("BM_LoadGifFile/real_time", "ms", "BM_VipsGif/real_time",
                        "BM_PillowGif/manual_time", "BM_QtGifReader/real_time");
PLOTMETER_RATIO("BM_LoadTiffFile/real_time", "BM_OpenCvTiff/real_time", "ms");
PLOTMETER_RATIO("BM_LoadTiffFile/real_time", "BM_VipsTiff/real_time", "ms");
PLOTMETER_RATIO("BM_LoadTiffFile/real_time", "BM_PillowTiff/manual_time", "ms");
PLOTMETER_RATIO("BM_LoadTiffFile/real_time", "BM_QtTiffReader/real_time", "ms");
PLOTMETER_RATIO("BM_LoadTiffFile/real_time", "BM_LibtiffReadRgba/real_time", "ms");
PLOTMETER_RATIO_FASTEST("BM_LoadTiffFile/real_time", "ms", "BM_OpenCvTiff/real_time",
                        "BM_VipsTiff/real_time", "BM_PillowTiff/manual_time",
                        "BM_QtTiffReader/real_time");

}  // namespace
}  // namespace plotmeter
