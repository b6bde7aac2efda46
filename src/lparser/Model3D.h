#pragma once
// TModel3D: what the 3D turtle builds from an lparser string. Segments and polygons are kept
// as the turtle left them, not as triangles: a segment is its two ends, its width and its
// colour, and its mesh (a cylinder or a box) is made from that by whoever draws or writes it.
// The counts say how large those meshes are, so that every writer and viewer agrees on them:
//
//   a cylinder has kCylinderSides = 8 sides and flat ends: 16 vertices (a ring of 8 at each
//   end) and 28 triangles (16 for the sides, 6 for each end);
//   a box has a square cross-section, its faces along the turtle's left and up vectors:
//   8 vertices and 12 triangles;
//   a polygon of n vertices (n >= 3) is a fan: n vertices and n - 2 triangles.
//
// Vertices count positions: a writer that needs a normal per corner may repeat a position, but
// it does not add one.
//
// Coordinates are the turtle's world, in lengths of the turtle's first step: it starts at the
// origin heading up the Z axis, its left along -X and its up along -Y, so that looking along
// +Y (from the front, Z up) "+" turns to the left as in a 2D drawing.

#include <cstdint>
#include <vector>

#include "lparser/BlockAllocator.h"
#include "lparser/LParserSystem.h"

namespace ramiflor {

struct TVec3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const TVec3f&) const = default;
};

struct TSegment3D {
  TVec3f from, to;
  float width = 0;         // the cylinder's diameter, the box's side
  std::uint8_t color = 0;  // an entry of the model's colours
};

struct TPolygon3D {
  std::uint32_t first = 0;  // its first vertex in TModel3D::polygonVertices
  std::uint32_t count = 0;
  std::uint8_t color = 0;
};

// A box around points: empty (min > max) until the first point.
struct TBox3D {
  double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

struct TModel3D {
  static constexpr int kCylinderSides = 8;
  static constexpr std::uint64_t kCylinderVertices = 2 * kCylinderSides;
  static constexpr std::uint64_t kCylinderTriangles = 2 * kCylinderSides + 2 * (kCylinderSides - 2);
  static constexpr std::uint64_t kBoxVertices = 8;
  static constexpr std::uint64_t kBoxTriangles = 12;

  TSegmentShape shape = TSegmentShape::Cylinder;
  // The document asked for Y and Z to be exchanged: a hint for the writers of 3D files, whose
  // formats differ in which axis is up. The coordinates here are never exchanged.
  bool switchYZ = false;
  TLParserColors colors;
  std::vector<TSegment3D, TBlockAllocator<TSegment3D>> segments;
  // With boxes: the turtle's left vector at each segment, which the box's faces follow.
  std::vector<TVec3f, TBlockAllocator<TVec3f>> segmentLefts;
  std::vector<TVec3f, TBlockAllocator<TVec3f>> polygonVertices;
  std::vector<TPolygon3D> polygons;
  // Every point the turtle stood on, the start included; thickness plays no part.
  TBox3D pathBox;

  std::uint64_t Vertices() const;
  std::uint64_t Triangles() const;
};

inline std::uint64_t TModel3D::Vertices() const {
  const std::uint64_t each = shape == TSegmentShape::Box ? kBoxVertices : kCylinderVertices;
  return each * segments.size() + polygonVertices.size();
}

inline std::uint64_t TModel3D::Triangles() const {
  const std::uint64_t each = shape == TSegmentShape::Box ? kBoxTriangles : kCylinderTriangles;
  std::uint64_t fans = 0;
  for (const TPolygon3D& p : polygons) fans += p.count - 2;
  return each * segments.size() + fans;
}

}  // namespace ramiflor
