// Start-up guard for the console: descriptors 0, 1 and 2 always name something before anything else opens a file.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed; open ones
// are left alone. Called first in main: a game started with a closed console
// (`kanu >&-`) would otherwise let the X connection take descriptor 1, and
// every console line would then be written into the X protocol stream.
void openClosedStandardStreams();
