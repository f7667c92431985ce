#!/usr/bin/env bash
# Installs the Debian 12 packages the suite needs. Idempotent; root or sudo.
set -euo pipefail
PKGS=(
    build-essential cmake pkg-config git ccache
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-webengine-dev
    qt6-tools-dev qt6-tools-dev-tools libgl-dev
    libqscintilla2-qt6-dev libxlsxwriter-dev libzip-dev libssl-dev openssl ca-certificates
    libcurl4-openssl-dev zlib1g-dev libsqlite3-dev nlohmann-json3-dev libsimpleini-dev libcpp-httplib-dev
    xvfb xauth x11-utils openbox libnss3-tools python3 python3-aiosmtpd
    # Faster builds: Ninja and the lld linker (the build uses them when present).
    ninja-build lld
    # other programs that open the workbooks the tests write
    python3-openpyxl libreoffice-calc-nogui
)
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "install-deps.sh: installing ${#missing[@]} Debian packages (${missing[*]}); a fresh machine takes a few minutes"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Installing them needs root, and sudo is not available. As root, run:" >&2
        echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        echo "then start this command again." >&2
        exit 1
    fi
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps.sh: apt-get update"
$SUDO apt-get update -qq
echo "install-deps.sh: apt-get install"
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
