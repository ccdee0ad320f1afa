#!/bin/sh
# Installs what scripts/atspi-tree.py needs to read Vellacor's accessibility tree over AT-SPI on
# Debian or Ubuntu: the AT-SPI bus, its Python bindings and a session bus. Not part of CI.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    at-spi2-core python3-pyatspi dbus dbus-x11
