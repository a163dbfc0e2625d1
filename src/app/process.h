// What the program sets up about its own process before it opens a window.
#pragma once

namespace kestrova {

// A console that goes away (a pipe whose reader ended) must not end the program: its writes
// fail instead, and the console says so once.
void ignoreBrokenPipes();

// The toolkit's warnings (the X errors of a display whose OpenGL fails, for one) come again at
// every redraw: print each distinct one once, on stderr as before.
void warnOnce();

}  // namespace kestrova
