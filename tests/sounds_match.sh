#!/bin/sh
# Regenerates the sounds with sfxgen and checks that they are byte-identical to the committed ones,
# so an edit to the synthesiser cannot silently drift from the files the game ships (or the reverse).
#
# Usage: sounds_match.sh SFXGEN_BINARY ASSETS_SOUNDS_DIR
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 SFXGEN_BINARY ASSETS_SOUNDS_DIR" >&2
  exit 2
fi
sfxgen=$1
committed=$2

if [ ! -x "$sfxgen" ]; then
  echo "sounds_match: $sfxgen is not an executable" >&2
  exit 2
fi
if [ ! -d "$committed" ]; then
  echo "sounds_match: $committed is not a directory" >&2
  exit 2
fi

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

if ! "$sfxgen" "$work" >"$work.log" 2>&1; then
  cat "$work.log" >&2
  rm -f "$work.log"
  echo "sounds_match: sfxgen failed" >&2
  exit 1
fi
rm -f "$work.log"

# The game loads these names; a generator that stops writing one must fail here, not at run time.
# Longer sounds are Ogg Vorbis, encoded by Debian's libvorbis: a libvorbis of another release may
# encode other bytes, and then the files are made again with it.
expected="clickSound.wav clockTick.wav explodeSound.ogg zombiePain.ogg crowd.ogg nextLevSound.ogg \
timeUpSting.ogg caughtSting.ogg blastedSting.ogg shotSting.ogg bgSound.ogg"

status=0
for name in $expected; do
  if [ ! -f "$work/$name" ]; then
    echo "sounds_match: sfxgen did not write $name" >&2
    status=1
  elif [ ! -f "$committed/$name" ]; then
    echo "sounds_match: $name is generated but not in $committed (run sfxgen $committed)" >&2
    status=1
  elif ! cmp "$work/$name" "$committed/$name" >&2; then
    echo "sounds_match: $name differs from the committed file (run sfxgen $committed)" >&2
    case $name in
      *.ogg) echo "sounds_match: (libvorbis $(dpkg-query -W -f='${Version}' libvorbisenc2 2>/dev/null || echo '?') encoded it)" >&2 ;;
    esac
    status=1
  fi
done

# Files the generator writes beyond the expected set would go unchecked and unshipped.
for path in "$work"/*; do
  name=$(basename "$path")
  case " $expected " in
    *" $name "*) ;;
    *)
      echo "sounds_match: sfxgen wrote unexpected file $name" >&2
      status=1
      ;;
  esac
done

# The mixer is opened for 16-bit mono at 44100 Hz; check the header fields that promise that:
# "RIFF" ... "WAVE" "fmt " size 16, PCM, 1 channel, 44100 Hz, 88200 bytes/s, block 2, 16 bits.
want="52494646 57415645 666d7420 10000000 01000100 44ac0000 88580100 02001000"
for name in $expected; do
  [ -f "$committed/$name" ] || continue
  case $name in *.wav) ;; *) continue ;; esac
  got=$(od -An -tx1 -N36 "$committed/$name" | tr -d ' \n' |
    sed 's/^\(.\{8\}\).\{8\}\(.\{56\}\)$/\1\2/;s/\(.\{8\}\)/\1 /g;s/ $//')
  if [ "$got" != "$want" ]; then
    echo "sounds_match: $name is not a 16-bit mono 44100 Hz PCM WAV (header $got)" >&2
    status=1
  fi
done

# An Ogg file: its first page holds the Vorbis identification header, which promises the same
# mono 44100 Hz: "OggS" at 0, then at 28 packet type 1, "vorbis", version 0, 1 channel, 44100 Hz.
want="4f676753 01766f72 62697300 00000001 44ac0000"
for name in $expected; do
  [ -f "$committed/$name" ] || continue
  case $name in *.ogg) ;; *) continue ;; esac
  got=$(od -An -tx1 -N44 "$committed/$name" | tr -d ' \n' |
    sed 's/^\(.\{8\}\).\{48\}\(.\{32\}\)$/\1\2/;s/\(.\{8\}\)/\1 /g;s/ $//')
  if [ "$got" != "$want" ]; then
    echo "sounds_match: $name is not a mono 44100 Hz Ogg Vorbis stream (header $got)" >&2
    status=1
  fi
done

exit $status
