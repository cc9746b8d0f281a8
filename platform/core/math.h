// Small value types shared by the whole engine: vectors, colours and the float text form.
#pragma once
#include <cmath>
#include <string>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Colour as unclamped floats: levels keep a dirt level below 0 in the alpha and read it back
// exactly; only drawing clamps.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color a, Color b) = default;
};

// Row-major 3x3 rotation matrix.
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static Mat3 from_euler(Vec3 degrees);  // z first, then x, then y
  Vec3 to_euler() const;                 // degrees, each in [0, 360)
  Mat3 transposed() const;
  bool is_identity() const;
  friend Mat3 operator*(const Mat3& a, const Mat3& b);
  friend Vec3 operator*(const Mat3& a, Vec3 v);
};

// Shortest text that reads back as the same 32-bit float: 2 -> "2", 0.015 -> "0.015".
std::string str(float v);
std::string str(double v) = delete;  // say which precision the log line means
inline std::string str(int v) { return std::to_string(v); }

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 1.0f / 57.29578f;

}  // namespace eng
