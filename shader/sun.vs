// Sun vertex stage: projects the marker's world position.
#version 330 core

layout(location = 0) in vec3 position;

uniform mat4 MVP;

void main() {
  gl_Position = MVP * vec4(position, 1.0);
}
