# Shared by run.sh and test.sh: installs what the build needs when it is missing.

TOVI_PACKAGES="cmake make g++ pkg-config juce-modules-source libgtest-dev libbenchmark-dev libasound2-dev \
libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev \
libxcomposite-dev libgl-dev libcurl4-openssl-dev xvfb xauth"

tovi_install_packages() {
    local missing=""
    for package in $TOVI_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done
    if [ -n "$missing" ]; then
        echo "Installing:$missing"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
    fi
}

tovi_jobs() {
    nproc 2>/dev/null || echo 2
}
