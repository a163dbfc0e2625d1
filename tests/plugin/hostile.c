/* Plug-ins that misbehave the ways a routine someone else wrote can: each is built with its own
 * HOSTILE, and each sorts correctly apart from what its name says (insertion sort: the test runs
 * few keys, except where a deep recursion is the point).
 *   deep        a textbook quick sort that recurses into both pieces: on ordered keys the stack
 *               goes as deep as there are keys
 *   exit0       calls exit(0) in its sort       exit3   calls _exit(3) in its sort
 *   prints      prints to stdout, in its constructor and in every sort
 *   closes      closes descriptor 1 in its constructor
 *   locale      sets the locale from the environment (LC_ALL=de_DE.UTF-8 writes "1,5")
 *   past1       writes one key past the end     past2   writes two keys past the end
 *   late        leaves a thread behind that keeps writing its first key after it returned
 *   forks       forks in its sort; both processes return
 *   sleeps      sleeps a millisecond in every sort
 *   spins       never returns
 *   leftover    leaves a thread behind that spins for the rest of the process's life; sorts
 *               as deep does, so that it can run beside quick sort at large sizes
 *   ctorcrash   crashes in its constructor      namecrash  crashes in kestrova_name
 *   fds         says on stderr, in its constructor, what every descriptor it has leads to */
#define _GNU_SOURCE
#include <dirent.h>
#include <kestrova/routine.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define IS(name) (strcmp(HOSTILE, name) == 0)

static void insertionSort(double* keys, int n) {
    for (int i = 1; i < n; ++i) {
        const double key = keys[i];
        int j = i - 1;
        while (j >= 0 && keys[j] > key) {
            keys[j + 1] = keys[j];
            --j;
        }
        keys[j + 1] = key;
    }
}

/* The pivot is the first key; both pieces recurse, the right one first. */
static void textbookQuickSort(double* keys, int lo, int hi) {
    if (lo >= hi) return;
    const double pivot = keys[lo];
    int last = lo;
    for (int i = lo + 1; i <= hi; ++i) {
        if (keys[i] < pivot) {
            ++last;
            const double t = keys[last];
            keys[last] = keys[i];
            keys[i] = t;
        }
    }
    const double t = keys[lo];
    keys[lo] = keys[last];
    keys[last] = t;
    /* The larger piece of ordered keys first, so that no compiler turns it into a loop. */
    textbookQuickSort(keys, last + 1, hi);
    textbookQuickSort(keys, lo, last - 1);
}

static volatile double* lateTarget;
static int spinnerStarted;

static void* spinForever(void* unused) {
    (void)unused;
    for (volatile unsigned long spins = 0;; spins = spins + 1) {
    }
    return NULL;
}

static void* keepWriting(void* unused) {
    (void)unused;
    for (;;)
        *lateTarget = 1e300;
    return NULL;
}

__attribute__((constructor)) static void onLoad(void) {
    if (IS("prints")) printf("hello from the constructor\n");
    if (IS("closes")) close(1);
    if (IS("ctorcrash")) raise(SIGSEGV);
    if (IS("fds")) {
        DIR* dir = opendir("/proc/self/fd");
        struct dirent* entry;
        while (dir != NULL && (entry = readdir(dir)) != NULL) {
            char path[300], target[4096];
            if (entry->d_name[0] == '.') continue;
            snprintf(path, sizeof path, "/proc/self/fd/%s", entry->d_name);
            const ssize_t length = readlink(path, target, sizeof target - 1);
            target[length > 0 ? length : 0] = '\0';
            fprintf(stderr, "descriptor %s: %s\n", entry->d_name, target);
        }
        if (dir != NULL) closedir(dir);
    }
}

const char* kestrova_name(void) {
    if (IS("namecrash")) raise(SIGSEGV);
    return HOSTILE_NAME;
}

void kestrova_sort(double* keys, int n) {
    if (IS("leftover") && !spinnerStarted) {
        pthread_t thread;
        spinnerStarted = 1;
        pthread_create(&thread, NULL, spinForever, NULL);
    }
    if (IS("deep") || IS("leftover")) {
        textbookQuickSort(keys, 0, n - 1);
        return;
    }
    if (IS("exit0")) exit(0);
    if (IS("exit3")) _exit(3);
    if (IS("spins"))
        for (;;) {
        }
    if (IS("prints")) printf("sorting %d keys\n", n);
    if (IS("locale")) setlocale(LC_ALL, "");
    if (IS("sleeps")) {
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    if (IS("forks")) fork();
    insertionSort(keys, n);
    if (IS("past1")) keys[n] = 0;
    if (IS("past2")) keys[n + 1] = 0;
    if (IS("late") && n > 0 && lateTarget == NULL) {
        pthread_t thread;
        lateTarget = keys;
        pthread_create(&thread, NULL, keepWriting, NULL);
    }
}
