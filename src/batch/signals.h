// What kestrova-batch does when a signal arrives.
#pragma once

// Installs the handlers of SIGINT and SIGTERM: the first ends the run after the sort in progress,
// the second ends the program at once.
void installInterruptHandlers();
