# Shared by run.sh and test.sh: install what is missing, configure and build one preset.
# Sourced, not run.

# Debian packages the program, its tests, its benchmarks and its Debian package need. fluid is
# needed only because Debian's FLTK CMake package refuses to load without it. cairo draws the
# figures; chromium opens the HTML report in its test (and shows the figure's SVG in DejaVu Sans
# alone, as a viewer without Liberation Sans would); Google Benchmark's compare.py, with the
# scipy it runs on, reads kestrova-batch's JSON in a test; pdftotext (poppler-utils) reads the
# report as Chromium prints it. The last line
# makes and checks the package: the manual page, dpkg-shlibdeps (and `file`, with which CPack
# finds the programs to hand it), the desktop entry's validator, and man to render the page.
KESTROVA_PACKAGES=(
    g++ cmake make pkg-config
    libfltk1.3-dev fluid libx11-dev
    libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0
    libfreetype-dev libfontconfig-dev fontconfig fonts-liberation fonts-dejavu-core
    libcli11-dev nlohmann-json3-dev libpng-dev libcairo2-dev
    libgtest-dev libbenchmark-dev libbenchmark-tools python3 python3-scipy python3-numpy chromium
    poppler-utils nettle-dev cmark-gfm
    xvfb xauth xdotool xclip x11-utils imagemagick
    help2man dpkg-dev file desktop-file-utils man-db groff-base
    locales libxml2-utils
)

ensure_packages() {
    local missing=() pkg
    for pkg in "${KESTROVA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# The report's test tools from npm (axe-core, html-validate), at the versions its lock file
# names, into tests/report/node_modules; again whenever the lock file changes. Node and npm come
# from Debian where the machine has neither.
ensure_test_tools() {
    local dir=tests/report
    if ! command -v npm >/dev/null 2>&1; then
        local sudo=()
        [ "$(id -u)" -ne 0 ] && sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
            nodejs npm
    fi
    if [ ! -f "$dir/node_modules/.package-lock.json" ] ||
        ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"; then
        echo "Installing the report's test tools (npm ci in $dir)"
        (cd "$dir" && npm ci --no-audit --no-fund --silent &&
            cp package-lock.json node_modules/.installed-lock.json)
    fi
}

# configure_and_build PRESET: reuses build/PRESET when it exists, so a second call is quick.
configure_and_build() {
    local preset=$1
    cmake --preset "$preset" -DKESTROVA_WERROR="${KESTROVA_WERROR:-OFF}" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
}
