// Sun geometry stage: a square around the projected point for the fragment stage to paint the sun in.
#version 330 core

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

// Window size in pixels; its ratio keeps the sun round.
uniform vec2 iResolution;

// Half height of the square in normalised device units (about 61 pixels on a 768-pixel-high window).
const float SIZE = 0.16;

// Position inside the square, -1 to 1 on both axes.
out vec2 vCorner;

void emitCorner(vec4 centre, vec2 corner, float aspect) {
  vCorner = corner;
  gl_Position = centre + vec4(corner.x * SIZE / aspect, corner.y * SIZE, 0.0, 0.0) * centre.w;
  EmitVertex();
}

void main() {
  vec4 centre = gl_in[0].gl_Position;
  if (centre.w <= 0.0) return;
  float aspect = iResolution.x / iResolution.y;
  emitCorner(centre, vec2(-1.0, -1.0), aspect);
  emitCorner(centre, vec2(1.0, -1.0), aspect);
  emitCorner(centre, vec2(-1.0, 1.0), aspect);
  emitCorner(centre, vec2(1.0, 1.0), aspect);
  EndPrimitive();
}
