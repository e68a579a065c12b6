// Whether the game's connection to its display has failed, as far as the window system lets the game tell.
#pragma once

// True when GLFW runs on Wayland and the compositor's connection has failed (a compositor that
// went away, or one that cut the game off for a protocol error). GLFW 3.3 turns that loss into
// a close request and reports no error of its own, so only the connection itself can tell it
// from a close. Always false under X11, where Xlib ends the process on a lost connection, and
// on Windows. Call it before glfwTerminate, which closes the connection.
bool displayConnectionLost();
