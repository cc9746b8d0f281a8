/*
 * Converts between Euler angles and rotation matrices, and gives the matrix products that Object
 * uses to compose turns through its parents. to_euler undoes from_euler by reading the angles from
 * the entries where they stand nearly alone, and wrap360 brings each into range.
 */
#include "platform/core/math.h"

#include "platform/core/charconv_compat.h"

#include <algorithm>
#include <charconv>

namespace eng {

Mat3 Mat3::from_euler(Vec3 d) {
  const float x = d.x * kDegToRad, y = d.y * kDegToRad, z = d.z * kDegToRad;
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
  const float cz = std::cos(z), sz = std::sin(z);
  Mat3 r;
  // R = Ry * Rx * Rz
  r.m[0][0] = cy * cz + sy * sx * sz;
  r.m[0][1] = -cy * sz + sy * sx * cz;
  r.m[0][2] = sy * cx;
  r.m[1][0] = cx * sz;
  r.m[1][1] = cx * cz;
  r.m[1][2] = -sx;
  r.m[2][0] = -sy * cz + cy * sx * sz;
  r.m[2][1] = sy * sz + cy * sx * cz;
  r.m[2][2] = cy * cx;
  return r;
}

static float wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360.0f, which would break the half-open
  // range.
  if (w >= 360.0f) w = 0;
  return w;
}

Vec3 Mat3::to_euler() const {
  // Rounding in matrix products can push the entry just past 1, where asin gives NaN.
  const float sx = std::clamp(-m[1][2], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y, z;
  if (std::cos(x) > 1e-5f) {
    y = std::atan2(m[0][2], m[2][2]);
    z = std::atan2(m[1][0], m[1][1]);
  } else {
    // With x at 90 or 270, y and z turn about one axis, so z is set to 0 and y takes the whole
    // turn: (90, 30, 10) reads back as (90, 20, 0).
    y = std::atan2(-m[2][0], m[0][0]);
    z = 0;
  }
  return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Mat3 Mat3::transposed() const {
  Mat3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = m[j][i];
  return t;
}

bool Mat3::is_identity() const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return r;
}

Vec3 operator*(const Mat3& a, Vec3 v) {
  return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z, a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
          a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

std::string str(float v) { return num::shortest(v); }

}  // namespace eng
