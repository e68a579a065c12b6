// Particle vertex stage: projects each particle's world position and tells sparks from trail.
#version 330 core

layout(location = 0) in vec3 position;

uniform mat4 MVP;

// 1 for a particle off the ground plane (a spark flying from the goal), 0 for the trail on it.
out float vLift;

void main() {
  gl_Position = MVP * vec4(position, 1.0);
  vLift = abs(position.y) > 1e-4 ? 1.0 : 0.0;
}
