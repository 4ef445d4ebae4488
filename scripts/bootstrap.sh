#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velk need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

# Several checkouts may build at once: one installer at a time.
if [ -z "${VELK_BOOTSTRAP_LOCKED:-}" ] && command -v flock >/dev/null 2>&1; then
  export VELK_BOOTSTRAP_LOCKED=1
  exec flock /tmp/velk-bootstrap.lock bash "$0" "$@"
fi

packages=(
  # toolchain (ccache: one compiler cache for every checkout and tree on the machine)
  build-essential cmake ninja-build pkg-config ccache
  # a faster linker than the default one, for the many test programs
  lld
  # Qt 6: Core, Gui, Widgets, Network, DBus, Test (base), Svg, Multimedia
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev libgl-dev
  # calendar files and update-feed signatures
  libical-dev libssl-dev
  # dates in the locale's own patterns, relative dates (the ICU Qt already runs on)
  libicu-dev
  # file icons by type where the desktop names no icon theme
  adwaita-icon-theme
  # camera: Qt Multimedia's GStreamer backend with the V4L2 source and video converters
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # fonts for every language the panel speaks (Devanagari, Bengali, Arabic, Urdu, Chinese)
  fonts-noto-core fonts-wqy-microhei
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the sanitizer build and the fuzz harnesses (libFuzzer)
  clang libclang-rt-14-dev
  # headless checks: a private session bus, an X server, a tray host, .desktop validation
  dbus-daemon dbus-bin xvfb xauth trayer desktop-file-utils
  # the panel's window hints (xcb); end-to-end runs under a real window manager, with a
  # pointer moved from outside
  libxcb1-dev openbox xdotool x11-utils
  # the font configuration, read before Qt's font database asks for it
  libfontconfig-dev
  # end-to-end roads find controls as a screen reader does: the accessibility bus and
  # its registry (at-spi-bus-launcher, at-spi2-registryd)
  at-spi2-core
  # the default Do Not Disturb scripts (gdbus, gsettings) and the desktops their tests
  # switch for real: GNOME's settings through dconf, and the dunst notification server
  libglib2.0-bin dconf-service dconf-cli gsettings-desktop-schemas dunst libnotify-bin
  # ... and Xfce's notification server with its settings daemon, mako in a headless
  # Wayland compositor with a screenshot tool (makoctl calls busctl, from systemd), and
  # KDE's config tools (Plasma's server itself is not installed)
  xfconf xfce4-notifyd mako-notifier systemd sway grim libkf5config-bin
  # a StatusNotifierItem tray for the tray's second road: a watcher and a standalone host
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  # a real GNOME Shell, headless, for its end-to-end road: the shell and its compositor,
  # the XWayland Velk runs on, the StatusNotifierItem host of Ubuntu's GNOME
  gnome-shell gnome-shell-extension-appindicator mutter xwayland webp-pixbuf-loader
)

# `bootstrap.sh gnome`, which once added the GNOME Shell on request, still works: the shell is
# in every set-up now, so the word changes nothing.

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "bootstrap: not root and no sudo; as root run: apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
