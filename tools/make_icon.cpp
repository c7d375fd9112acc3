// Draws the program's icon and writes it as a Windows icon file with one
// 32-bit image per requested size: make_icon OUT.ico SIZE [SIZE ...].
// The picture is a blue rounded square with a green hill and a white "T",
// drawn with 4 by 4 samples per pixel so that edges are smooth.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/command_line.h"

namespace {

struct Color {
  double r, g, b, a;
};

Color Over(Color top, Color below) {
  double a = top.a + below.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double t, double u) { return (t * top.a + u * below.a * (1 - top.a)) / a; };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

// The picture at a point of the unit square (0, 0 top left).
Color Sample(double x, double y) {
  Color color{0, 0, 0, 0};
  // Rounded square.
  const double margin = 0.04, radius = 0.2;
  double cx = std::fmin(std::fmax(x, margin + radius), 1 - margin - radius);
  double cy = std::fmin(std::fmax(y, margin + radius), 1 - margin - radius);
  if (std::hypot(x - cx, y - cy) > radius) return color;
  color = Over({0.16 - 0.08 * y, 0.55 - 0.2 * y, 0.85 - 0.25 * y, 1}, color);
  // Hill.
  if (std::hypot(x - 0.35, y - 1.45) < 0.75) color = Over({0.25, 0.68, 0.3, 1}, color);
  // The letter, with a soft shadow below and to the right.
  auto in_letter = [](double px, double py) {
    bool bar = px >= 0.2 && px <= 0.8 && py >= 0.18 && py <= 0.34;
    bool stem = px >= 0.41 && px <= 0.59 && py >= 0.18 && py <= 0.84;
    return bar || stem;
  };
  if (in_letter(x - 0.04, y - 0.04)) color = Over({0, 0, 0.15, 0.45}, color);
  if (in_letter(x, y)) color = Over({1, 1, 1, 1}, color);
  return color;
}

void Put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 32-bit icon image: header, bottom-up BGRA rows and the 1-bit mask.
std::vector<uint8_t> IconImage(int size) {
  std::vector<uint8_t> out;
  const int mask_row = ((size + 31) / 32) * 4;
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, size * size * 4 + mask_row * size);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  std::vector<uint8_t> mask(static_cast<size_t>(mask_row) * size, 0);
  constexpr int kSamples = 4;
  for (int row = size - 1; row >= 0; --row) {
    for (int column = 0; column < size; ++column) {
      Color sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Color c = Sample((column + (sx + 0.5) / kSamples) / size, (row + (sy + 0.5) / kSamples) / size);
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      }
      double alpha = sum.a / (kSamples * kSamples);
      auto channel = [&](double premultiplied) {
        return static_cast<uint8_t>(sum.a > 0 ? std::lround(255 * premultiplied / sum.a) : 0);
      };
      out.push_back(channel(sum.b));
      out.push_back(channel(sum.g));
      out.push_back(channel(sum.r));
      out.push_back(static_cast<uint8_t>(std::lround(255 * alpha)));
      if (alpha < 0.5) mask[static_cast<size_t>(size - 1 - row) * mask_row + column / 8] |= 0x80 >> (column % 8);
    }
  }
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_icon OUT.ico SIZE [SIZE ...]\n", stderr);
    return 2;
  }
  std::vector<std::vector<uint8_t>> images;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    int size = 0;
    if (!cli::ParseInteger(argv[i], 1, 255, size)) {
      std::fprintf(stderr, "make_icon: bad size %s\n", argv[i]);
      return 2;
    }
    sizes.push_back(size);
    images.push_back(IconImage(size));
  }
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, static_cast<unsigned>(images.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    file.push_back(static_cast<uint8_t>(sizes[i]));
    file.push_back(static_cast<uint8_t>(sizes[i]));
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<unsigned>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<unsigned>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
