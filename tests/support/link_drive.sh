#!/bin/sh
# Wine's drive letters, for tests that need a folder as a drive's root.
#   link_drive.sh link TARGET MARKER   links a free letter to the Unix folder
#       TARGET and then writes it (or "-" when none is free) to MARKER, which
#       appears whole: the test waits for it, having no handle to wait on.
#   link_drive.sh unlink LETTER        removes that letter's link.
d=${WINEPREFIX:-$HOME/.wine}/dosdevices
case $1 in
  link)
    target=$2 marker=$3
    # Links left dangling by a crashed run of ours are cleared first.
    for f in "$d"/?:; do
      [ -L "$f" ] && [ ! -e "$f" ] && case $(readlink "$f") in */flz-*) rm -f "$f" ;; esac
    done
    letter=-
    # ln -sT claims a letter atomically against other test programs.
    for l in y x w v u t s r q p o n m l k j; do
      if ln -sT "$target" "$d/$l:" 2>/dev/null; then
        letter=$l
        break
      fi
    done
    echo "$letter" > "$marker.tmp"
    mv "$marker.tmp" "$marker"
    ;;
  unlink)
    rm -f "$d/$2:"
    ;;
  *)
    echo "usage: link_drive.sh link TARGET MARKER | unlink LETTER" >&2
    exit 64
    ;;
esac
