#pragma once

#include <cstdint>
#include <vector>

// Antialiased coverage of one line's steep strokes, drawn straight into an alpha map. A zoom of a
// few points a pixel column over noisy readings is a mass of tall, nearly vertical 2-pixel strokes;
// the painter's rasteriser builds, sorts and sweeps edge cells for every row of every stroke,
// while here a row of a stroke is one cut across it added to two or three pixels.
struct TStrokeCoverage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Alpha;  // Width * Height, row by row; 255 is fully covered
  // What was written since the last reset, [Left, Right) x [Top, Bottom).
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Sets the map to width x height, all uncovered.
void ResetCoverage(TStrokeCoverage& c, int width, int height);

// Whether the stroke from a to b (device pixels) is one AddSteepStroke draws as the painter
// would, to within a fraction of a pixel: steep enough that its flat caps lie nearly flat, and
// tall enough that the painter's cost per row matters.
bool IsSteep(double ax, double ay, double bx, double by);

// Covers [left, right) x [top, bottom) of the map fully, the part of it inside the map.
void FillCoverage(TStrokeCoverage& c, int left, int top, int right, int bottom);

// Covers the stroke of `width` device pixels from a to b (map coordinates, flat caps cut level,
// which for a steep stroke moves a corner by under half a pixel).
void AddSteepStroke(TStrokeCoverage& c, double ax, double ay, double bx, double by, double width);
