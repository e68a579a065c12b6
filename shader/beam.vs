// Beam vertex stage: hands the sheet's world positions on; the geometry stage projects them.
#version 330 core

layout(location = 0) in vec3 position;

void main() {
  gl_Position = vec4(position, 1.0);
}
