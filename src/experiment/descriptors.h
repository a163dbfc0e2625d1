// The standard descriptors a program needs before it opens any file of its own.
#pragma once

namespace kestrova {

// Gives each of the descriptors 0, 1 and 2 that is closed to /dev/null. Otherwise the next file
// the program opens (the X connection, a temporary output file) takes the number, and console
// lines or data meant for the terminal go into it. Returns the ones it gave: bit n for
// descriptor n. Call it first, before anything can open a file.
int reserveStandardDescriptors();

}  // namespace kestrova
