// Start-up guards for the console: descriptors 0, 1 and 2 always name something, and a reader that goes away ends nothing.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed; open ones
// are left alone. Called first in main: a game started with a closed console
// (`kanu >&-`) would otherwise let the X connection take descriptor 1, and
// every console line would then be written into the X protocol stream.
void openClosedStandardStreams();

// Ignores SIGPIPE. Called first in main: a console reader that goes away
// (`kanu | head -n 1`) would otherwise end the game at its next console line;
// the write fails instead, the stream drops what follows and the game plays on.
void ignoreBrokenPipes();
