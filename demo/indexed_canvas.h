#pragma once
// An 8-bit picture that the demo's drawing programs paint with palette
// indices: dots, rows, boxes, frames, ellipses, even-odd polygons, thick strokes and
// fills below a curve. Drawing outside the picture is cut off.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/bitmap.h"

class IndexedCanvas {
 public:
  // `set_palette` fills the picture's colour table; every pixel starts as `background`.
  IndexedCanvas(int width, int height, uint8_t background, void (*set_palette)(host::Bitmap&)) {
    picture_.Create(width, height, 8);
    set_palette(picture_);
    for (int y = 0; y < height; ++y) Row(0, width, y, background);
  }
  host::Bitmap& Picture() { return picture_; }

  void Dot(int x, int y, uint8_t ink) {
    if (x >= 0 && y >= 0 && x < picture_.Width() && y < picture_.Height()) picture_.SetPixelAt(x, y, ink);
  }
  void Row(int x0, int x1, int y, uint8_t ink) {
    for (int x = x0; x < x1; ++x) Dot(x, y, ink);
  }
  void Box(int left, int top, int right, int bottom, uint8_t ink) {
    for (int y = top; y < bottom; ++y) Row(left, right, y, ink);
  }
  // A border `width` pixels wide just inside the box.
  void Frame(int left, int top, int right, int bottom, int width, uint8_t ink) {
    Box(left, top, right, top + width, ink);
    Box(left, bottom - width, right, bottom, ink);
    Box(left, top, left + width, bottom, ink);
    Box(right - width, top, right, bottom, ink);
  }
  void Ellipse(double cx, double cy, double rx, double ry, uint8_t ink) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; ++y) {
      const double dy = (y + 0.5 - cy) / ry;
      if (dy * dy > 1) continue;
      const double half = rx * std::sqrt(1 - dy * dy);
      Row(static_cast<int>(std::lround(cx - half)), static_cast<int>(std::lround(cx + half)), y, ink);
    }
  }
  void Disc(double cx, double cy, double r, uint8_t ink) { Ellipse(cx, cy, r, r, ink); }
  // A filled polygon, even-odd, sampled at pixel centres.
  void Polygon(const std::vector<std::pair<double, double>>& points, uint8_t ink) {
    double top = 1e9, bottom = -1e9;
    for (const auto& p : points) {
      top = std::min(top, p.second);
      bottom = std::max(bottom, p.second);
    }
    for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
      const double sy = y + 0.5;
      std::vector<double> crossings;
      for (size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        if ((a.second <= sy) != (b.second <= sy)) {
          crossings.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        Row(static_cast<int>(std::lround(crossings[i])), static_cast<int>(std::lround(crossings[i + 1])), y, ink);
      }
    }
  }
  // A segment `width` thick with round ends.
  void Stroke(double x0, double y0, double x1, double y1, double width, uint8_t ink) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
    Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, ink);
    Disc(x0, y0, width / 2, ink);
    Disc(x1, y1, width / 2, ink);
  }
  // Fills every pixel below the curve y = top(x).
  template <class Top>
  void Below(Top top, uint8_t ink) {
    for (int x = 0; x < picture_.Width(); ++x) {
      for (int y = std::max(0, static_cast<int>(top(x))); y < picture_.Height(); ++y) Dot(x, y, ink);
    }
  }

 private:
  host::Bitmap picture_;
};
