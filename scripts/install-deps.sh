#!/usr/bin/env bash
# Installs every Debian 12 package Talvenko needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git python3
  # the faster linker the build picks when present (it falls back to the default one)
  lld
  # Qt 6 libraries and tools
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-shadertools-dev qt6-svg-dev
  qt6-positioning-dev qt6-serialport-dev qt6-connectivity-dev qt6-charts-dev
  qt6-multimedia-dev qt6-sensors-dev qt6-speech-dev qt6-speech-flite-plugin
  qt6-quick3d-dev qt6-5compat-dev libqt6opengl6-dev libqt6svg6
  qt6-translations-l10n
  libgl-dev libegl-dev libxkbcommon-dev
  qtkeychain-qt6-dev
  # the credential store: libsecret for QtKeychain, and a Secret Service the tests start themselves
  libsecret-1-0 gnome-keyring dbus libglib2.0-dev
  # QML modules used at run time
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtquick-particles qml6-module-qtcore
  qml6-module-qt-labs-settings qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
  qml6-module-qt-labs-qmlmodels qml6-module-qt5compat-graphicaleffects
  qml6-module-qtpositioning qml6-module-qtsensors qml6-module-qtcharts
  qml6-module-qtmultimedia qml6-module-qttexttospeech qml6-module-qttest
  qml6-module-quick3d qml6-module-quick3d-helpers
  # GStreamer
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-gl gstreamer1.0-qt6
  gstreamer1.0-tools gstreamer1.0-x gstreamer1.0-plugins-base-apps
  # the RTSP server the video tests stream from
  libgstrtspserver-1.0-dev
  # the resource fonts (Latin and Korean), compiled into the program
  fonts-open-sans fonts-nanum
  # the symbolic icons the telemetry cells offer, compiled into the program
  adwaita-icon-theme
  # other libraries
  libsdl2-dev zlib1g-dev liblzma-dev libexiv2-dev nlohmann-json3-dev
  libgeographiclib-dev libshp-dev libsqlite3-dev
  # tests and benchmarks
  libbenchmark-dev xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
