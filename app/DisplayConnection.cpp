// The Wayland connection's error, looked up at run time: an X11 GLFW has no Wayland display to ask.
#include "app/DisplayConnection.h"

#ifdef _WIN32

bool displayConnectionLost() { return false; }

#else

#include <dlfcn.h>
#include <poll.h>

bool displayConnectionLost() {
  // Only a Wayland build of GLFW exports the query, and it answers null when another platform runs.
  using GetDisplay = void* (*)();
  const auto getDisplay = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "glfwGetWaylandDisplay"));
  if (getDisplay == nullptr) return false;
  void* const display = getDisplay();
  if (display == nullptr) return false;
  // GLFW 3.4 loads libwayland-client privately, so it is asked for by name; NOLOAD never loads it.
  void* const client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (client == nullptr) return false;
  using GetError = int (*)(void*);
  using GetFd = int (*)(void*);
  const auto getError = reinterpret_cast<GetError>(dlsym(client, "wl_display_get_error"));
  const auto getFd = reinterpret_cast<GetFd>(dlsym(client, "wl_display_get_fd"));
  bool lost = getError != nullptr && getError(display) != 0;
  // GLFW 3.4 closes its windows when a write to the compositor fails, and libwayland records no
  // error for a failed write: the socket itself says whether the other end has gone.
  if (!lost && getFd != nullptr) {
    pollfd socket{getFd(display), POLLRDHUP, 0};
    lost = poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
  }
  dlclose(client);
  return lost;
}

#endif
