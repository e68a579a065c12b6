// Particle geometry stage: a small square sprite around each projected point, kept round on screen.
#version 330 core

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

// Window width over height.
uniform float uAspectRatio;

// Sprite half height in normalised device units (about 8 pixels on a 768-pixel-high window).
const float SIZE = 0.02;

in float vLift[];

// Position inside the sprite, -1 to 1 on both axes.
out vec2 vCorner;
flat out float vSpark;

void emitCorner(vec4 centre, vec2 corner) {
  vCorner = corner;
  vSpark = vLift[0];
  // Scaled by w so the sprite keeps its screen size; x shrinks by the aspect so it stays round.
  gl_Position = centre + vec4(corner.x * SIZE / uAspectRatio, corner.y * SIZE, 0.0, 0.0) * centre.w;
  EmitVertex();
}

void main() {
  vec4 centre = gl_in[0].gl_Position;
  if (centre.w <= 0.0) return;
  emitCorner(centre, vec2(-1.0, -1.0));
  emitCorner(centre, vec2(1.0, -1.0));
  emitCorner(centre, vec2(-1.0, 1.0));
  emitCorner(centre, vec2(1.0, 1.0));
  EndPrimitive();
}
