/* One source for the plug-ins the loader tests use; each is built with its own definitions:
 *   FIXTURE_NAME   what kestrova_name returns (no kestrova_name without it)
 *   FIXTURE_LABEL  what kestrova_label returns (no kestrova_label without it)
 *   FIXTURE_SORT   0 no kestrova_sort, 1 sorts, 2 sorts and then lowers the first key by one
 *                  (a key the input never held, so the result is wrong for every input of one
 *                  key or more), 3 crashes (SIGSEGV) on every call with n > 0 */
#include <kestrova/routine.h>
#include <signal.h>

#ifdef FIXTURE_NAME
const char* kestrova_name(void) {
    return FIXTURE_NAME;
}
#endif

#ifdef FIXTURE_LABEL
const char* kestrova_label(void) {
    return FIXTURE_LABEL;
}
#endif

#if FIXTURE_SORT != 0
void kestrova_sort(double* keys, int n) {
    int i;
    if (FIXTURE_SORT == 3 && n > 0) raise(SIGSEGV);
    /* Insertion sort: the fixtures sort a few keys only. */
    for (i = 1; i < n; ++i) {
        const double key = keys[i];
        int j = i - 1;
        while (j >= 0 && keys[j] > key) {
            keys[j + 1] = keys[j];
            --j;
        }
        keys[j + 1] = key;
    }
    if (FIXTURE_SORT == 2 && n > 0) keys[0] -= 1.0;
}
#endif
