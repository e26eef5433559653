#include "IconArt.h"

#include <cstring>

namespace plotmeter::res {

const std::array<std::uint32_t, 16> kIconPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

// '#' black letters and frame, '+' grey letters, '.' the yellow ground.
const char* const kArt32[32] = {
    "################################", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#...####..#......###..#####....#", "#...#...#.#.....#...#...#......#",
    "#...#...#.#.....#...#...#......#", "#...####..#.....#...#...#......#",
    "#...#.....#.....#...#...#......#", "#...#.....#.....#...#...#......#",
    "#...#.....#####..###....#......#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#+...+.+++++.+++++.+++++.++++..#", "#++.++.+.......+...+.....+...+.#",
    "#+.+.+.+.......+...+.....+...+.#", "#+.+.+.++++....+...++++..++++..#",
    "#+...+.+.......+...+.....+.+...#", "#+...+.+.......+...+.....+..+..#",
    "#+...+.+++++...+...+++++.+...+.#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "################################",
};

const char* const kArt16[16] = {
    "################", "#.##..#...###..#", "#.#.#.#...#.#..#", "#.##..#...#.#..#",
    "#.#...###.###..#", "#..............#", "#.###.+.+.+++..#", "#..#..+++.++...#",
    "#..#..+.+.+....#", "#..#..+.+.+++..#", "#..............#", "#.+++.+++.++...#",
    "#..+..++..+.+..#", "#..+..+...++...#", "#..+..+++.+.+..#", "################",
};

std::uint8_t IndexOf(char c) {
  switch (c) {
    case '#':
      return 0;
    case '+':
      return 8;
    default:
      return 11;
  }
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One image of a .ico file: header, palette, colour rows from the bottom at 4 bits per pixel,
// then the mask rows (1 bit per pixel, 0 = opaque), each row padded to 4 bytes.
std::vector<std::uint8_t> IconImageBytes(int size) {
  const std::vector<std::uint8_t> pixels = IconPixels(size);
  std::vector<std::uint8_t> out;
  const unsigned colourRow = static_cast<unsigned>((size * 4 + 31) / 32 * 4);
  const unsigned maskRow = static_cast<unsigned>((size + 31) / 32 * 4);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));  // colour and mask together
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, (colourRow + maskRow) * static_cast<unsigned>(size));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 16);
  Put32(out, 0);
  for (std::uint32_t rgb : kIconPalette) {
    out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
    out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
    out.push_back(0);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(colourRow, 0);
    for (int x = 0; x < size; ++x) {
      const std::uint8_t index = pixels[static_cast<std::size_t>(y * size + x)];
      row[static_cast<std::size_t>(x / 2)] |=
          static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  out.insert(out.end(), static_cast<std::size_t>(maskRow) * static_cast<std::size_t>(size), 0);
  return out;
}

}  // namespace

std::vector<std::uint8_t> IconPixels(int size) {
  const char* const* art = size == 32 ? kArt32 : size == 16 ? kArt16 : nullptr;
  std::vector<std::uint8_t> pixels;
  if (!art) return pixels;
  pixels.reserve(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(IndexOf(art[y][x]));
  return pixels;
}

std::vector<std::uint8_t> IconFileBytes() {
  const std::vector<std::uint8_t> big = IconImageBytes(32);
  const std::vector<std::uint8_t> small = IconImageBytes(16);
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, 2);  // images
  const std::uint32_t first = 6 + 2 * 16;
  const std::vector<std::uint8_t>* images[2] = {&big, &small};
  const int sizes[2] = {32, 16};
  std::uint32_t offset = first;
  for (int i = 0; i < 2; ++i) {
    out.push_back(static_cast<std::uint8_t>(sizes[i]));
    out.push_back(static_cast<std::uint8_t>(sizes[i]));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(images[i]->size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i]->size());
  }
  out.insert(out.end(), big.begin(), big.end());
  out.insert(out.end(), small.begin(), small.end());
  return out;
}

}  // namespace plotmeter::res
