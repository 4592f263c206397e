#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Missivant needs.
# Idempotent; run as root (or through sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libpoppler-glib-dev
    libcurl4-openssl-dev libssl-dev openssl osslsigncode curl
    libxmlrpcpp-dev libcpp-httplib-dev
    unixodbc-dev libglib2.0-dev locales
    unixodbc libsqliteodbc odbc-postgresql odbc-mdbtools postgresql sqlite3 libsecret-1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libexpat1-dev libcairo2-dev uuid-dev
    libzip-dev libfreexl-dev libcsv-dev libphonenumber-dev python3-openpyxl python3-xlwt python3-vobject libxml2-utils
    xvfb xauth tinyproxy desktop-file-utils
    dbus-daemon gnome-keyring
)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
