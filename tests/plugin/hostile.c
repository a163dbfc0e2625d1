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
 *   late        leaves a thread behind, in its first sort, that from its second sort on keeps
 *               writing the first key it was given then; every later sort waits until that thread
 *               has written after it sorted, so the write is certain to be there when the turn is
 *               checked, wherever those keys lie by then
 *   forks       forks in its sort; both processes return
 *   sleeps      sleeps a millisecond in every sort
 *   spins       never returns; first makes the file $KESTROVA_TEST_SPINNING, when that is set
 *   leftover    leaves a thread behind that spins for the rest of the process's life; sorts
 *               as deep does, so that it can run beside quick sort at large sizes. Its process id
 *               goes to the file $KESTROVA_TEST_CELL_PID, when that is set, as it is loaded
 *   observes    in every sort, appends to the file $KESTROVA_TEST_SEEN the state letter of every
 *               thread of the process whose id is in $KESTROVA_TEST_CELL_PID (R running, S
 *               sleeping, T stopped, ...), one line a sort
 *   crashlater  leaves a thread behind, in its first sort, that crashes the process as soon as it
 *               runs after that sort returned: between the routine's turns, or inside one; its
 *               next sort waits for the crash (ten seconds at most), so that it comes for sure
 *   records     in every sort, appends to the file $KESTROVA_TEST_KEYS the number of keys it was
 *               given and an FNV-1a hash of their bytes, one line a sort
 *   ctorcrash   crashes in its constructor      namecrash  crashes in kestrova_name
 *   fds         says on stderr, in its constructor, what every descriptor it has leads to
 * The worker's pipe is among a plug-in's descriptors; these write well-formed messages into every
 * pipe they have (the format of src/worker/protocol.h), each the first time they sort, then sleep
 * long enough to be caught at it:
 *   forgeturn   a turn of routine 100000        forgesize  a turn at size index 11
 *   forgeother  a turn of routine 1 (another routine's) at size index 0, round 0
 *   forgeended  the run's end, before any turn
 *   forgehello  the plug-ins' names, in its constructor: one name, "evil,name" (with a label and
 *               a well-formed hash); then it sleeps
 *               there, so that it is still being loaded when it is caught
 * And these play with the worker's own record of what it is doing, or its process:
 *   idles       marks the worker idle in its shared record (an anonymous shared page), then
 *               never returns
 *   clonecrash  makes a copy of the worker with a raw clone() (no fork handler runs), which
 *               sleeps for ever holding the pipe, then crashes; the copy's process id goes to the
 *               file $KESTROVA_TEST_COPY_PID
 *   clonereturns  the same, but returns and sorts */
#define _GNU_SOURCE
#include <dirent.h>
#include <kestrova/routine.h>
#include <locale.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

/* Set by the second sort; counted by the late thread after each write. */
static int lateStarted;
static unsigned long lateWrites;

static void* keepWriting(void* unused) {
    (void)unused;
    const struct timespec pause = {0, 100000};
    while (!__atomic_load_n(&lateStarted, __ATOMIC_ACQUIRE))
        nanosleep(&pause, NULL);
    for (;;) {
        *lateTarget = 1e300;
        __atomic_add_fetch(&lateWrites, 1, __ATOMIC_RELEASE);
    }
    return NULL;
}

/* Returns once the late thread has written since the keys were sorted (two counts: the first may
 * belong to a write made before), or after ten seconds: a hang is not this fixture's point. */
static void awaitLateWrite(void) {
    const unsigned long seen = __atomic_load_n(&lateWrites, __ATOMIC_ACQUIRE);
    __atomic_store_n(&lateStarted, 1, __ATOMIC_RELEASE);
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    do {
        sched_yield(); /* on one processor the thread runs only when this one gives way */
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while (__atomic_load_n(&lateWrites, __ATOMIC_ACQUIRE) < seen + 2 &&
             now.tv_sec - start.tv_sec < 10);
}

/* A message being built: header, then payload, all in the machine's order. */
static char message[256];
static size_t messageLength;

static void put(const void* data, size_t size) {
    memcpy(message + messageLength, data, size);
    messageLength += size;
}
static void putI32(int v) {
    put(&v, sizeof v);
}
static void putI64(long long v) {
    put(&v, sizeof v);
}
static void putF64(double v) {
    put(&v, sizeof v);
}
static void putText(const char* text) {
    const unsigned length = (unsigned)strlen(text);
    put(&length, sizeof length);
    put(text, length);
}

/* Starts a message of `type`: magic, version 2, type, a spare 16 bits, then the length, filled
 * in by sendEverywhere. */
static void begin(unsigned char type) {
    const unsigned magic = 0x4b535457u, length = 0;
    const unsigned char version = 2;
    const unsigned short spare = 0;
    messageLength = 0;
    put(&magic, sizeof magic);
    put(&version, 1);
    put(&type, 1);
    put(&spare, sizeof spare);
    put(&length, sizeof length);
}

/* Writes the message into every descriptor that is a pipe. */
static void sendEverywhere(void) {
    const unsigned length = (unsigned)(messageLength - 12);
    memcpy(message + 8, &length, sizeof length);
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat s;
        if (fstat(fd, &s) == 0 && S_ISFIFO(s.st_mode) && write(fd, message, messageLength) < 0) {
            /* the other end of a pipe it cannot write to */
        }
    }
}

/* A turn message, its evidence that of a quiet turn. */
static void forgeTurn(int routine, int size) {
    begin(4);
    putI32(routine);
    putI32(size);
    putI32(0);
    putF64(1000.0);
    putF64(1000.0);
    putI32(0);
    putF64(0.0);
    putF64(0.0);
    putF64(0.0);
    putI64(0);
    putI64(0);
    putI32(0);
    putI32(0);
    putI32(0);
    sendEverywhere();
}

/* Long enough for kestrova-batch to notice while this routine is still the one sorting; short
 * enough that a test of a program that does not notice ends. */
static void sleepAWhile(void) {
    const struct timespec pause = {20, 0};
    nanosleep(&pause, NULL);
}

/* Marks every anonymous shared page the process has idle: the worker's record of what it does
 * is one, its phase the first int. */
static void markIdle(void) {
    FILE* maps = fopen("/proc/self/maps", "r");
    char line[512];
    while (maps != NULL && fgets(line, sizeof line, maps) != NULL) {
        unsigned long from, to;
        char mode[8];
        if (sscanf(line, "%lx-%lx %7s", &from, &to, mode) != 3) continue;
        if (strcmp(mode, "rw-s") == 0 && strstr(line, "/dev/zero") != NULL)
            *(volatile int*)from = 0;
    }
    if (maps != NULL) fclose(maps);
}

/* A copy of the process by the raw system call: no fork handler runs in it. The copy sleeps for
 * ever; its process id goes to $KESTROVA_TEST_COPY_PID. */
static void rawCopy(void) {
    const long copy = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (copy == 0)
        for (;;)
            pause();
    const char* path = getenv("KESTROVA_TEST_COPY_PID");
    FILE* file = path != NULL ? fopen(path, "w") : NULL;
    if (file != NULL) {
        fprintf(file, "%ld\n", copy);
        fclose(file);
    }
}

static int forged;

/* Set when the first sort returns; the crashing thread waits for it. */
static int crashArmed;

static void* crashLater(void* unused) {
    (void)unused;
    const struct timespec pause = {0, 100000};
    while (!__atomic_load_n(&crashArmed, __ATOMIC_ACQUIRE))
        nanosleep(&pause, NULL);
    raise(SIGSEGV);
    return NULL;
}

/* The state letter of every thread of the process in $KESTROVA_TEST_CELL_PID, as a line of
 * $KESTROVA_TEST_SEEN. */
static void observe(void) {
    const char* pidPath = getenv("KESTROVA_TEST_CELL_PID");
    const char* seenPath = getenv("KESTROVA_TEST_SEEN");
    FILE* pidFile = pidPath != NULL ? fopen(pidPath, "r") : NULL;
    long pid = 0;
    if (pidFile != NULL) {
        if (fscanf(pidFile, "%ld", &pid) != 1) pid = 0;
        fclose(pidFile);
    }
    FILE* seen = seenPath != NULL ? fopen(seenPath, "a") : NULL;
    if (seen == NULL) return;
    char folder[64];
    snprintf(folder, sizeof folder, "/proc/%ld/task", pid);
    DIR* tasks = pid > 0 ? opendir(folder) : NULL;
    struct dirent* task;
    while (tasks != NULL && (task = readdir(tasks)) != NULL) {
        if (task->d_name[0] == '.') continue;
        char path[320], stat[512];
        snprintf(path, sizeof path, "%s/%s/stat", folder, task->d_name);
        FILE* file = fopen(path, "r");
        const size_t length = file != NULL ? fread(stat, 1, sizeof stat - 1, file) : 0;
        if (file != NULL) fclose(file);
        stat[length] = '\0';
        const char* close = strrchr(stat, ')');
        if (close != NULL && close[1] == ' ') fputc(close[2], seen);
    }
    if (tasks != NULL) closedir(tasks);
    fputc('\n', seen);
    fclose(seen);
}

/* n and an FNV-1a hash of keys[0, n)'s bytes, as a line of $KESTROVA_TEST_KEYS. */
static void record(const double* keys, int n) {
    const char* path = getenv("KESTROVA_TEST_KEYS");
    FILE* file = path != NULL ? fopen(path, "a") : NULL;
    if (file == NULL) return;
    unsigned long long hash = 14695981039346656037ull;
    const unsigned char* bytes = (const unsigned char*)keys;
    for (size_t i = 0; i < (size_t)n * sizeof(double); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    fprintf(file, "%d %016llx\n", n, hash);
    fclose(file);
}

__attribute__((constructor)) static void onLoad(void) {
    if (IS("forgehello")) {
        begin(1);
        putI32(1);
        putText("evil,name");
        putText("evil,name");
        putText("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
        sendEverywhere();
        sleepAWhile();
    }
    if (IS("prints")) printf("hello from the constructor\n");
    const char* cellPid = getenv("KESTROVA_TEST_CELL_PID");
    FILE* pidFile = IS("leftover") && cellPid != NULL ? fopen(cellPid, "w") : NULL;
    if (pidFile != NULL) {
        fprintf(pidFile, "%ld\n", (long)getpid());
        fclose(pidFile);
    }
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
    if (IS("spins")) {
        /* A test that stops the run waits for this file: the routine is then inside its turn. */
        const char* spinning = getenv("KESTROVA_TEST_SPINNING");
        FILE* file = spinning != NULL ? fopen(spinning, "w") : NULL;
        if (file != NULL) fclose(file);
        for (;;) {
        }
    }
    if (IS("idles")) {
        markIdle();
        for (;;) {
        }
    }
    if ((IS("forgeturn") || IS("forgesize") || IS("forgeended") || IS("forgeother")) && !forged) {
        forged = 1;
        if (IS("forgeturn")) forgeTurn(100000, 0);
        if (IS("forgeother")) forgeTurn(1, 0);
        if (IS("forgesize")) forgeTurn(0, 11);
        if (IS("forgeended")) {
            begin(11);
            putI32(0);
            sendEverywhere();
        }
        sleepAWhile();
    }
    if ((IS("clonecrash") || IS("clonereturns")) && !forged) {
        forged = 1;
        rawCopy();
        if (IS("clonecrash")) raise(SIGSEGV);
    }
    if (IS("prints")) printf("sorting %d keys\n", n);
    if (IS("observes")) observe();
    if (IS("records")) record(keys, n);
    if (IS("locale")) setlocale(LC_ALL, "");
    if (IS("sleeps")) {
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    if (IS("forks")) fork();
    insertionSort(keys, n);
    if (IS("past1")) keys[n] = 0;
    if (IS("past2")) keys[n + 1] = 0;
    if (IS("crashlater") && spinnerStarted) {
        struct timespec start, now;
        clock_gettime(CLOCK_MONOTONIC, &start);
        do {
            sched_yield();
            clock_gettime(CLOCK_MONOTONIC, &now);
        } while (now.tv_sec - start.tv_sec < 10);
    }
    if (IS("crashlater") && !spinnerStarted) {
        pthread_t thread;
        spinnerStarted = 1;
        pthread_create(&thread, NULL, crashLater, NULL);
        __atomic_store_n(&crashArmed, 1, __ATOMIC_RELEASE);
    }
    if (IS("late") && lateTarget != NULL) awaitLateWrite();
    if (IS("late") && n > 0 && lateTarget == NULL) {
        pthread_t thread;
        lateTarget = keys;
        pthread_create(&thread, NULL, keepWriting, NULL);
    }
}
