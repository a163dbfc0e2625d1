#!/usr/bin/env bash
# The heap sort example as a user builds it: a copy on its own, away from this source tree, finds
# Kestrova's CMake package and the header where an install put them (a prefix's share/cmake and
# include/ folders) and builds a library that exports the three functions, its code aligned as
# kestrova's own routines are.
# Usage: example_alone.sh SOURCE_ROOT BUILD_ROOT SCRATCH
set -euo pipefail
shopt -s extglob
source_root=${1:?usage: example_alone.sh SOURCE_ROOT BUILD_ROOT SCRATCH}
build_root=${2:?usage: example_alone.sh SOURCE_ROOT BUILD_ROOT SCRATCH}
scratch=${3:?usage: example_alone.sh SOURCE_ROOT BUILD_ROOT SCRATCH}
rm -rf "$scratch"
mkdir -p "$scratch"
# What the package holds for plug-in authors, installed as it is: the header and the CMake package.
cmake --install "$build_root" --component plugin --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; exit 1; }
cp -r "$source_root/examples/heap-sort" "$scratch/heap-sort"
# Not the sanitizers' flags of the build that runs this: the example is built as a user would.
env -u CFLAGS -u LDFLAGS cmake -S "$scratch/heap-sort" -B "$scratch/build" \
    -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_C_FLAGS="-Werror" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$scratch/cmake.log" 2>&1 ||
    { cat "$scratch/cmake.log"; exit 1; }
cmake --build "$scratch/build" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }
library=$scratch/build/libheap_sort.so
[ -f "$library" ] || { echo "no libheap_sort.so: $(ls "$scratch/build")"; exit 1; }
exported=$(nm -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sort | xargs)
[ "$exported" = "kestrova_label kestrova_name kestrova_sort" ] || { echo "exports: $exported"; exit 1; }
grep -q "Kestrova_DIR:PATH=$scratch/prefix/share/cmake/Kestrova" "$scratch/build/CMakeCache.txt" ||
    { echo "found the package elsewhere: $(grep Kestrova_DIR "$scratch/build/CMakeCache.txt")"; exit 1; }
grep -q "KESTROVA_INCLUDE_DIR:PATH=$scratch/prefix/include" "$scratch/build/CMakeCache.txt" ||
    { echo "found the header elsewhere: $(grep KESTROVA_INCLUDE_DIR "$scratch/build/CMakeCache.txt")"; exit 1; }
# Compiled optimised, with the code alignment of kestrova's own routines.
command=$(grep '"command"' "$scratch/build/compile_commands.json")
for flag in -O3 -falign-functions=64 -falign-loops=64 -fvisibility=hidden; do
    [[ $command == *" $flag "* ]] || { echo "compiled without $flag: $command"; exit 1; }
done
# Every function of the library's own code starts on a 64-byte boundary.
while read -r address type symbol; do
    [[ $type == [Tt] && $symbol == @(kestrova_*|siftDown) ]] || continue
    (( 16#$address % 64 == 0 )) || { echo "$symbol is not on a 64-byte boundary: $address"; exit 1; }
done < <(nm --defined-only "$library")
echo PASS
