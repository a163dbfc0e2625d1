// The five timed sort routines and their operation-counting twins.
//
// Every routine sorts `size` doubles into ascending order. The timed routines are the object of
// measurement: they do their steps and nothing more. The ...Count twins add an operation tally to
// `count` (never reset it); kestrova-batch --counts runs them, untimed.
//
// merge, mergeSort, mergeCount and mergeSortCount return a new[] array that the caller releases
// with delete[]; mergeSort and mergeSortCount also leave `array` rearranged into sorted runs of 3
// to 5 keys (fully sorted when size <= 5). When an allocation fails they throw std::bad_alloc
// and have released every array they made.
#pragma once

#include <csignal>
#include <vector>

// Timed routines.
void insertionSort(double* array, int size);
void binaryInsertionSort(double* array, int size);
void shellSort(double* array, int size, const std::vector<int>& sequence);
double* merge(const double* left, const double* right, int lSize, int rSize);
double* mergeSort(double* array, int size);
void quickSort(double* array, int size);

// Set (from a signal handler) to end a run early. Only the counting twins read it: at a size where
// one of them lasts hours it must still end within a second, so each looks at the flag at every
// step of its outer loop or recursion and, once it is up, throws CountAbandoned; its tally is then
// incomplete, and `array` partly sorted. The timed routines never look at it.
namespace kestrova {
extern volatile std::sig_atomic_t interruptRequested;
}
struct CountAbandoned {};

// Operation-counting twins. The tally is 64-bit: insertionSortCount alone passes the 32-bit range
// at about 65,000 keys.
void insertionSortCount(double* array, int size, long long& count);
void binaryInsertionSortCount(double* array, int size, long long& count);
void shellSortCount(double* array, int size, const std::vector<int>& sequence, long long& count);
double* mergeCount(const double* left, const double* right, int lSize, int rSize, long long& count);
double* mergeSortCount(double* array, int size, long long& count);
void quickSortCount(double* array, int size, long long& count);
