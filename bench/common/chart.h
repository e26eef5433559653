// The chart the picture benchmarks load: white, a grid, axes, three curves and the specks of a
// scan, as R, G, B bytes.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace plotmeter::bench {

struct Sides {
  int width, height;
  std::size_t Pixels() const { return std::size_t(width) * height; }
};

// R, G, B bytes of a chart: a grid, axes, three curves and the specks of a scan.
inline std::vector<unsigned char> ChartRgb(Sides s) {
  std::vector<unsigned char> rgb(s.Pixels() * 3, 255);
  const auto set = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    unsigned char* p = &rgb[(std::size_t(y) * s.width + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  };
  const int margin = s.height / 15;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (x % 200 == 0 || y % 200 == 0) set(x, y, 220, 220, 220);
  for (int t = 0; t < 4; ++t) {
    for (int x = margin; x < s.width; ++x) set(x, s.height - margin + t, 0, 0, 0);
    for (int y = 0; y < s.height - margin; ++y) set(margin + t, y, 0, 0, 0);
  }
  const unsigned char colours[3][3] = {{220, 30, 30}, {30, 60, 200}, {20, 150, 40}};
  for (int c = 0; c < 3; ++c)
    for (int x = margin + 4; x < s.width; ++x) {
      const double wave = std::sin(x / (s.width / 16.0 + 150 * c));
      const int y = static_cast<int>(s.height / 2 + (s.height / 5 - 50 * c) * wave);
      for (int t = -2; t <= 2; ++t) set(x, y + t, colours[c][0], colours[c][1], colours[c][2]);
    }
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < s.Pixels() / 100; ++i) {
    const unsigned char v = static_cast<unsigned char>(rng() % 256);
    set(static_cast<int>(rng() % s.width), static_cast<int>(rng() % s.height), v, v, v);
  }
  return rgb;
}

}  // namespace plotmeter::bench
