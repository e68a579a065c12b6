// Beam geometry stage: each sheet segment becomes a thin screen-facing band, bright core and soft edge.
#version 330 core

layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 MVP;
// Full width of the bright core in world units.
uniform float uThickness;

// The game's window is fixed at this size in pixels.
const vec2 SCREEN = vec2(1366.0, 768.0);
// The core's half width never drops below this many pixels, so thin world lines stay visible.
const float MIN_CORE = 0.75;
// Pixels of soft glow on each side of the core.
const float GLOW = 1.5;
// Pixels a band must clear the view's edge by before it is left out, for the rounding of its corners.
// DRAW_OFFSCREEN keeps every band and a smaller slack culls too eagerly: both only for the test of the cull.
#ifndef CULL_SLACK
#define CULL_SLACK 1.0
#endif

// -1 to 1 across the band, interpolated in screen space like the band was built.
noperspective out float vAcross;
// Where the core ends, on the same scale.
flat out float vCore;

void main() {
  vec4 a = MVP * gl_in[0].gl_Position;
  vec4 b = MVP * gl_in[1].gl_Position;
  // A point behind the eye has no place on the screen.
  if (a.w <= 0.0 || b.w <= 0.0) return;
#ifndef DRAW_OFFSCREEN
  // The band's corners keep their end's depth: both ends past the far plane, or both short of the near one,
  // and the whole band is clipped away.
  if ((a.z > a.w && b.z > b.w) || (a.z < -a.w && b.z < -b.w)) return;
#endif

  // End points in pixels from the screen centre.
  vec2 pa = a.xy / a.w * 0.5 * SCREEN;
  vec2 pb = b.xy / b.w * 0.5 * SCREEN;

  // The world width's size on screen: step sideways in the ground plane from the first end and measure.
  vec3 side = cross(gl_in[1].gl_Position.xyz - gl_in[0].gl_Position.xyz, vec3(0.0, 1.0, 0.0));
  float sideLength = length(side);
  side = sideLength > 1e-6 ? side / sideLength : vec3(1.0, 0.0, 0.0);
  vec4 s = MVP * vec4(gl_in[0].gl_Position.xyz + side * (0.5 * uThickness), 1.0);
  float worldHalf = s.w > 0.0 ? length(s.xy / s.w * 0.5 * SCREEN - pa) : 0.0;

  float core = max(worldHalf, MIN_CORE);
  float halfWidth = core + GLOW;
#ifndef DRAW_OFFSCREEN
  // The band's size on screen is known only from here on. No corner lies farther from its end than the cap's
  // core plus the half width, on either axis, so a band whose two ends lie beyond that past the same edge of
  // the view covers no pixel.
  vec2 reach = 0.5 * SCREEN + (core + halfWidth + CULL_SLACK);
  if (min(pa.x, pb.x) > reach.x || max(pa.x, pb.x) < -reach.x || min(pa.y, pb.y) > reach.y ||
      max(pa.y, pb.y) < -reach.y)
    return;
#endif

  vec2 along = pb - pa;
  float length2d = length(along);
  vec2 dir = length2d > 1e-4 ? along / length2d : vec2(1.0, 0.0);
  vec2 normal = vec2(-dir.y, dir.x);
  // Pixel offsets go back to clip space scaled by each end's w, so they stay pixel-sized.
  vec2 toClip = 2.0 / SCREEN;
  // The core overhangs each end so bent joints close without a notch.
  vec2 capA = -dir * core;
  vec2 capB = dir * core;

  vCore = core / halfWidth;
  vAcross = 1.0;
  gl_Position = a + vec4((capA + normal * halfWidth) * toClip * a.w, 0.0, 0.0);
  EmitVertex();
  vCore = core / halfWidth;
  vAcross = -1.0;
  gl_Position = a + vec4((capA - normal * halfWidth) * toClip * a.w, 0.0, 0.0);
  EmitVertex();
  vCore = core / halfWidth;
  vAcross = 1.0;
  gl_Position = b + vec4((capB + normal * halfWidth) * toClip * b.w, 0.0, 0.0);
  EmitVertex();
  vCore = core / halfWidth;
  vAcross = -1.0;
  gl_Position = b + vec4((capB - normal * halfWidth) * toClip * b.w, 0.0, 0.0);
  EmitVertex();
  EndPrimitive();
}
