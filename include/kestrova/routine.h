/* kestrova/routine.h: how to time your own sort routine with kestrova-batch.
 *
 * Write a shared library that defines kestrova_sort (and, if you like, kestrova_name), then name
 * it on the command line:
 *
 *     cc -O2 -fPIC -shared -falign-functions=64 -falign-loops=64 -o libheap_sort.so heap_sort.c
 *     kestrova-batch --routine ./libheap_sort.so --routines heapSort,quickSort
 *
 * The two -falign flags start every function and loop on a 64-byte boundary, as in kestrova's own
 * routines: without them the same code can run over half again as long depending on where the
 * linker happens to put it, and a comparison with the built-in routines would measure that.
 * With CMake, find_package(Kestrova) and kestrova_add_plugin(heap_sort heap_sort.c) build it so.
 *
 * kestrova-batch times your routine exactly as it times its own five: the same keys, the same
 * clock, the same repetitions and batches, and it writes it in every output. After every timed
 * turn, outside the timed interval, it checks that each result is ascending and holds the same
 * keys as its input; a wrong result stops the run with the routine's name, the size and the first
 * wrong position.
 *
 * The library is loaded with dlopen; a path without a slash is taken from the current folder
 * (libheap_sort.so means ./libheap_sort.so), never searched for in the system's library path.
 */
#ifndef KESTROVA_ROUTINE_H
#define KESTROVA_ROUTINE_H

/* Marks the two functions as exported even when the library is compiled with
 * -fvisibility=hidden, which lets the compiler call the rest of your code directly. */
#if defined(__GNUC__) || defined(__clang__)
#define KESTROVA_EXPORT __attribute__((visibility("default")))
#else
#define KESTROVA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sorts keys[0] ... keys[n - 1] into ascending order, in place. Required.
 *
 * - n is 0, 1 or more, up to 2147483647. With n 0 or 1 there is nothing to do, but the call still
 *   comes: return at once. With n 0, keys may be any pointer, including NULL: do not read it.
 * - The keys are finite doubles (no NaN, no infinity). Equal keys are frequent (see the key
 *   orders "few-unique" and "equal"); -0.0 and 0.0 count as equal, in either order.
 * - Ascending means keys[i] <= keys[i + 1] for every i. The result must hold exactly the keys it
 *   was given (the same values, as often): a key lost, added or changed is a wrong result.
 * - You may allocate and free memory as you like (malloc, new, the stack); what you allocate is
 *   timed with the sort. Free it before you return, or every call leaks it.
 * - Do not keep the pointer after you return: the array is freed or reused for the next file.
 *   Do not read or write outside keys[0] ... keys[n - 1].
 * - The function is called many times, on many arrays, from one thread; keep no state from one
 *   call to the next that changes the result. Do not print: output is not part of a sort, and
 *   its time would be counted.
 * - Return normally: no exit, no longjmp, no C++ exception out of this function. The routine
 *   runs in a worker process apart from the files kestrova-batch writes: a crash, an exit, a
 *   stack overflow or a write past the keys stops the run with the routine and the size named,
 *   status 1, and nothing written. */
KESTROVA_EXPORT void kestrova_sort(double* keys, int n);

/* The routine's name in every output: the CSV column, the JSON entries, the figure's legend, the
 * summary, and --routines. Optional; without it the name is the file's name without a leading
 * "lib" and without ".so" and what follows it (libheap_sort.so gives heap_sort).
 *
 * - 1 to 32 characters, each a letter (A-Z, a-z), a digit, '_', '-' or '.', the first a letter or
 *   a digit. No spaces, commas or quotes: names go into CSV and JSON files and option lists.
 * - Not the name of a built-in routine (insertionSort, binaryInsertionSort, shellSort, mergeSort,
 *   quickSort) nor of another plug-in of the same run. Names that differ only in letter case or
 *   in '_', '-' and '.' count as the same (heap_sort, heapSort and Heap-Sort all clash), since a
 *   reader of the outputs could not tell them apart.
 * - Return a string that lives as long as the library (a string literal): it is copied once,
 *   right after loading. */
KESTROVA_EXPORT const char* kestrova_name(void);

/* The routine's label where people read it: the figure's legend and the report's tables, beside
 * the built-ins' "Quick Sort". Optional; without it the label is the name.
 *
 * - Any printable text of 1 to 48 bytes of UTF-8, spaces included ("Heap Sort", "Tri par tas");
 *   no control characters. The name stays what options, CSV columns and JSON entries use.
 * - Return a string that lives as long as the library: it is copied once, right after loading. */
KESTROVA_EXPORT const char* kestrova_label(void);

#ifdef __cplusplus
}
#endif

#endif /* KESTROVA_ROUTINE_H */
