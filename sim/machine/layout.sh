#!/bin/sh
# Lays out the sample machine below ROOT, ready for build/bin/ui:
#   sim/machine/layout.sh ROOT
# ROOT gets the configuration, locale and data folders of sim/machine, the
# board description var/system.xml (from board.xml, with every @ROOT@ the
# root) and the GPIO and PWM files of sysfs as plain files: every sold-out
# line and button reads "1" (idle). The devices that a run makes itself go
# into ROOT/dev: the framebuffer file fb0 (ui creates it), the controller's
# pseudo-terminal ttymxc1 (ctlsim --link ROOT/dev/ttymxc1) and the touch FIFO
# input/event0 (bin/touchinject creates it). Then run, with the peers
# started on the same socket names:
#   QUORLO_ROOT=ROOT build/bin/ui
set -eu
[ $# -eq 1 ] || { echo "usage: $0 ROOT" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
root=$(cd "$1" && pwd)
case $root in
  *'|'* | *'&'* | *'<'* | *'>'* | *'\'*) echo "$0: the root path must not hold | & < > or \\" >&2; exit 2 ;;
esac

cp -R "$here/etc" "$here/usr" "$here/var" "$root/"
sed "s|@ROOT@|$root|g" "$here/board.xml" >"$root/var/system.xml"
mkdir -p "$root/dev/input"

gpio=$root/sys/class/gpio
mkdir -p "$gpio"
: >"$gpio/export"
: >"$gpio/unexport"
for id in 50 60 61 62 63 64 65 66 67 68 69 70 71 72 73 74 75; do
  mkdir -p "$gpio/gpio$id"
  : >"$gpio/gpio$id/direction"
  printf 1 >"$gpio/gpio$id/value"
done
printf 0 >"$gpio/gpio50/value"
for pwm in backlight nozzle ribbon red green blue auxtsbacklight; do
  mkdir -p "$root/sys/class/backlight/$pwm"
  : >"$root/sys/class/backlight/$pwm/brightness"
done
