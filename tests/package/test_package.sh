#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack into a scratch folder, its control fields
# and file list checked, installed and removed in a private dpkg root, then unpacked (never
# installed on this machine) and its programs, desktop entry and manual page tried from there.
# Usage: test_package.sh CPACK_CONFIG VERSION   (E2E_OUT: the scratch folder; X_CLOSE as in e2e)
set -euo pipefail
config=${1:?usage: test_package.sh CPACK_CONFIG VERSION}
version=${2:?usage: test_package.sh CPACK_CONFIG VERSION}
scratch=${E2E_OUT:?E2E_OUT names the scratch folder}
root=$scratch/root
source_root=$(cd "$(dirname "$0")/../.." && pwd)

# lib.sh takes the program under test as its argument: the kestrova unpacked from the package.
rm -rf "$scratch"
source "$(dirname "$0")/../e2e/lib.sh" "$root/usr/bin/kestrova"

# Exactly what a user runs or reads; dpkg-deb lists the folders that lead to them as well.
expected_files=(
    usr/bin/kestrova
    usr/bin/kestrova-batch
    usr/include/kestrova/routine.h
    usr/share/applications/kestrova.desktop
    usr/share/cmake/Kestrova/KestrovaConfig.cmake
    usr/share/cmake/Kestrova/KestrovaConfigVersion.cmake
    usr/share/cmake/Kestrova/KestrovaPlugin.cmake
    usr/share/doc/kestrova/README.md
    usr/share/doc/kestrova/docs/batch-example.png
    usr/share/doc/kestrova/docs/control-window.png
    usr/share/doc/kestrova/docs/graph-window.png
    usr/share/doc/kestrova/docs/plot-example.png
    usr/share/icons/hicolor/scalable/apps/kestrova.svg
    usr/share/man/man1/kestrova-batch.1
)
# Found only at run time, so dpkg-shlibdeps cannot see them; and a few it must have found.
expected_depends=(fonts-liberation libgl1-mesa-dri libglx-mesa0 libegl-mesa0
    libc6 libstdc++6 libfltk1.3 libfltk-gl1.3 libegl1 libfreetype6 libfontconfig1 libpng16-16
    libnettle8)

# --- The package builds, under the name Debian tools expect.
"${CPACK:-cpack}" --config "$config" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed:
$(cat "$scratch/cpack.log")"
deb=$scratch/cpack/kestrova_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/cpack")"

# --- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrova ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long Description: $(field Description)"
# Package managers show the long description as it is: Debian asks for lines under 80 columns.
! field Description | awk 'length > 79' | grep . || fail "Description lines over 79 columns"
depends=$(field Depends)
names=" $(echo "$depends" | sed -E 's/\([^)]*\)//g; s/[,|]/ /g' | tr -s ' ') "
for name in "${expected_depends[@]}"; do
    [[ $names == *" $name "* ]] || fail "Depends lacks $name: $depends"
done
# Every dependency names a real package in a version this Debian has: the machine that runs the
# tests has the program's run-time packages installed, so it must satisfy them all.
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "Depends not satisfied here: $depends"
# Nothing to leave behind on removal: no maintainer scripts, no configuration files.
control=$(dpkg-deb -I "$deb" | awk '/^ +[0-9]+ bytes, +[0-9]+ lines/ {print $NF}' | sort | xargs)
[ "$control" = "control md5sums" ] || fail "control members: $control"

# --- The file list: exactly the installed set, with the modes apt gives them.
listing=$(dpkg-deb -c "$deb")
actual=$(awk '{print $NF}' <<<"$listing" | sed 's|^\./||; s|/$||' | sort)
expected=$(for f in "${expected_files[@]}"; do
    echo "$f"
    d=$f
    while [[ $d == */* ]]; do
        d=${d%/*}
        echo "$d"
    done
done | sort -u)
[ "$actual" = "$expected" ] || fail "the package holds
$listing
differences (< expected, > packaged):
$(diff <(echo "$expected") <(echo "$actual") || true)"
# Every picture the packaged README shows lies beside it, where its relative link leads.
for image in $(grep -o '](docs/[^)]*)' "$source_root/README.md" | sed 's/^](//; s/)$//'); do
    grep -q "^usr/share/doc/kestrova/$image\$" <<<"$actual" ||
        fail "the README shows $image, which the package does not hold"
done
bad_modes=$(awk '$2 != "root/root" ||
    ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
    ($1 ~ /^-/ && $NF ~ /usr\/bin\// && $1 != "-rwxr-xr-x") ||
    ($1 ~ /^-/ && $NF !~ /usr\/bin\// && $1 != "-rw-r--r--")' <<<"$listing")
[ -z "$bad_modes" ] || fail "wrong owner or mode:
$bad_modes"

# --- Installed and removed by dpkg in a private root with a database of its own, never this
# machine's: the files land where listed, and removal leaves no file, folder or configuration.
private=$scratch/dpkg-root
mkdir -p "$private/var/lib/dpkg/info" "$private/var/lib/dpkg/updates" "$private/var/log"
touch "$private/var/lib/dpkg/status"
private_dpkg() {
    # Debian's PATH for users lacks sbin, where dpkg expects ldconfig; the libraries the package
    # depends on live in the real system, not in the private root.
    PATH=$PATH:/usr/sbin:/sbin dpkg --root="$private" --force-not-root --force-depends \
        --force-script-chrootless "$@" >>"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg $*: $(cat "$scratch/dpkg.log")"
}
# on_disk: what the private root holds outside dpkg's own database, as dpkg-deb lists it.
on_disk() {
    (cd "$private" && find . -path ./var -prune -o -print | sed 's|^\./\?||; /^$/d' | sort)
}
private_dpkg --install "$deb"
[ "$(on_disk)" = "$expected" ] || fail "dpkg installed
$(on_disk)"
private_dpkg --remove kestrova
[ -z "$(on_disk)" ] || fail "removal left behind:
$(on_disk)"
state=$(dpkg-query --admindir="$private/var/lib/dpkg" -W -f='${db:Status-Status}' kestrova 2>/dev/null ||
    true)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after removal dpkg says: $state"

dpkg-deb -x "$deb" "$root"

# --- The desktop entry: valid (hints allowed), starts the installed program in a terminal, and
# its icon is the one the package ships.
desktop=$root/usr/share/applications/kestrova.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
! grep -E ': (error|warning): ' <<<"$report" || fail "desktop-file-validate complains"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = kestrova ] || fail "Exec=$(entry Exec)"
[ "$(entry Terminal)" = true ] || fail "Terminal=$(entry Terminal)"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "Icon=$(entry Icon)"
[[ $(entry Categories) == *Education* && $(entry Categories) == *Development* ]] ||
    fail "Categories=$(entry Categories)"
file -b "$root/usr/share/icons/hicolor/scalable/apps/kestrova.svg" | grep -q '^SVG' ||
    fail "the icon is not an SVG image"

# --- The manual page renders without a groff warning and says what the page promises.
page=$root/usr/share/man/man1/kestrova-batch.1
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err" ||
    fail "man -l failed: $(cat "$scratch/man.err")"
[ ! -s "$scratch/man.err" ] || fail "man -l warns: $(cat "$scratch/man.err")"
man_says() { grep -Eq -- "$1" "$scratch/man.txt" || fail "the manual page lacks /$1/"; }
man_says '^NAME$'
man_says '^ +kestrova-batch +- +[a-z]'
man_says '^DESCRIPTION$'
man_says "kestrova-batch $version"
man_says '--version'
man_says '--csv'
man_says '--quiet'
# The exit statuses in their own section, each with its meaning.
man_says '^EXIT STATUS$'
statuses=$(sed -n '/^EXIT STATUS$/,$p' "$scratch/man.txt" | tr -s ' \n' '  ')
for status in '0 done' '1 failed' '2 usage' '130 interrupted'; do
    grep -Eq "(^|[^0-9])${status% *}[^0-9a-z]+${status#* }" <<<"$statuses" ||
        fail "the manual page lacks exit status ${status% *} (${status#* })"
done

# --- A plug-in builds against the packaged header alone, without a warning: the heap sort example
# in C, and a definition in C++.
include=$root/usr/include
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -O2 -fPIC -shared -falign-functions=64 \
    -falign-loops=64 -I"$include" \
    -o "$scratch/libheap_sort.so" "$source_root/examples/heap-sort/heap_sort.c" 2>"$scratch/cc.err" ||
    fail "the heap sort example does not compile against the packaged header: $(cat "$scratch/cc.err")"
grep -q ' T kestrova_sort$' <<<"$(nm -D --defined-only "$scratch/libheap_sort.so")" ||
    fail "the example's library exports no kestrova_sort"
# The same example with the packaged CMake package: find_package(Kestrova) takes the header beside it.
cp -r "$source_root/examples/heap-sort" "$scratch/heap-sort"
env -u CFLAGS -u LDFLAGS cmake -S "$scratch/heap-sort" -B "$scratch/heap-build" \
    -DKestrova_DIR="$root/usr/share/cmake/Kestrova" >"$scratch/heap.log" 2>&1 &&
    cmake --build "$scratch/heap-build" >>"$scratch/heap.log" 2>&1 ||
    fail "the heap sort example does not build with the packaged CMake package: $(cat "$scratch/heap.log")"
grep -q "KESTROVA_INCLUDE_DIR:PATH=$include\$" "$scratch/heap-build/CMakeCache.txt" ||
    fail "the packaged CMake package took another header: $(grep KESTROVA_INCLUDE_DIR "$scratch/heap-build/CMakeCache.txt")"
# In C++ the header's extern "C" keeps the defined function's name unmangled, as dlsym looks it up.
printf '#include <kestrova/routine.h>\nvoid kestrova_sort(double*, int) {}\n' >"$scratch/plugin.cpp"
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fPIC -c -I"$include" -o "$scratch/plugin.o" \
    "$scratch/plugin.cpp" 2>"$scratch/cxx.err" ||
    fail "the packaged header does not compile as C++: $(cat "$scratch/cxx.err")"
grep -q ' T kestrova_sort$' <<<"$(nm --defined-only "$scratch/plugin.o")" ||
    fail "in C++ kestrova_sort is not defined under its C name: $(nm "$scratch/plugin.o")"

# --- The programs start from where the package puts them.
batch=$root/usr/bin/kestrova-batch
# --version names the commit the package was built from, "-dirty" when the tree had changes.
said=$("$batch" --version)
if [ -e "$source_root/.git" ] && commit=$(git -C "$source_root" describe --always --tags 2>/dev/null); then
    [[ $said == "kestrova-batch $version (commit $commit)" ||
        $said == "kestrova-batch $version (commit $commit-dirty)" ]] ||
        fail "--version: $said (the tree is at $commit)"
else
    [ "$said" = "kestrova-batch $version (built from a source tarball)" ] || fail "--version: $said"
fi
"$batch" --quiet --points 2 --upper 2000 --seed 1 --csv - \
    >"$scratch/batch.csv" 2>"$scratch/batch.err" ||
    fail "kestrova-batch exited with $?: $(cat "$scratch/batch.err")"
# A header and one row per sampled size at least, every row as wide as the header.
awk -F, 'NR == 1 { width = NF } NF != width || NF < 2 { bad = 1 }
         END { exit bad || NR < 3 }' "$scratch/batch.csv" ||
    fail "kestrova-batch --csv - printed:
$(cat "$scratch/batch.csv")"

start_xvfb
start_app
control=$(wait_window '^Kestrova$')
screenshot "$control" control-window
close_window "$control"
wait_exit 10
[ "$EXIT_STATUS" = 0 ] || fail "kestrova exited with $EXIT_STATUS: $(cat "$E2E_OUT/stderr")"
echo "PASS"
