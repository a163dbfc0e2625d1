#!/usr/bin/env bash
# The heap sort example as a user builds it: a copy on its own, away from this source tree, finds
# kestrova/routine.h where an install put it (a prefix's include/ folder) and builds a library
# that exports the three functions.
# Usage: example_alone.sh SOURCE_ROOT SCRATCH
set -euo pipefail
source_root=${1:?usage: example_alone.sh SOURCE_ROOT SCRATCH}
scratch=${2:?usage: example_alone.sh SOURCE_ROOT SCRATCH}
rm -rf "$scratch"
mkdir -p "$scratch/prefix/include/kestrova"
cp "$source_root/include/kestrova/routine.h" "$scratch/prefix/include/kestrova/"
cp -r "$source_root/examples/heap-sort" "$scratch/heap-sort"
# Not the sanitizers' flags of the build that runs this: the example is built as a user would.
env -u CFLAGS -u LDFLAGS cmake -S "$scratch/heap-sort" -B "$scratch/build" \
    -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_C_FLAGS="-Werror" >"$scratch/cmake.log" 2>&1 ||
    { cat "$scratch/cmake.log"; exit 1; }
cmake --build "$scratch/build" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }
library=$scratch/build/libheap_sort.so
[ -f "$library" ] || { echo "no libheap_sort.so: $(ls "$scratch/build")"; exit 1; }
exported=$(nm -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sort | xargs)
[ "$exported" = "kestrova_label kestrova_name kestrova_sort" ] || { echo "exports: $exported"; exit 1; }
grep -q "KESTROVA_INCLUDE_DIR:PATH=$scratch/prefix/include" "$scratch/build/CMakeCache.txt" ||
    { echo "found the header elsewhere: $(grep KESTROVA_INCLUDE_DIR "$scratch/build/CMakeCache.txt")"; exit 1; }
echo PASS
