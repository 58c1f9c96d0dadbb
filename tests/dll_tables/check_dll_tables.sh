#!/usr/bin/env bash
# check_dll_tables.sh [--exports "NAME..."] DLL...: each DLL must be 32-bit x86,
# export exactly the undecorated REALPluginMain (or the NAMEs, in name order),
# import from KERNEL32.dll and msvcrt.dll only, load at a random base with no
# executable data (DYNAMIC_BASE, NX_COMPAT), and have no section both writable
# and executable.
set -uo pipefail
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
status=0
checked=0
fail() { echo "FAIL $dll: $*"; status=1; bad=1; }
want_exports=REALPluginMain
if [ "${1:-}" = --exports ]; then want_exports=$2; shift 2; fi

for dll in "$@"; do
  [ -n "$dll" ] || continue
  checked=$((checked + 1))
  bad=0
  if ! [ -f "$dll" ]; then fail "no such file"; continue; fi

  kind=$(file -b "$dll")
  case "$kind" in
    "PE32 executable (DLL)"*"Intel 80386"*) ;;
    *) fail "not a 32-bit x86 DLL: $kind" ;;
  esac

  tables=$("$objdump" -p "$dll") || { fail "objdump cannot read it"; continue; }
  # The name pointer table lists one "[ n] name" line per exported name.
  exports=$(printf '%s\n' "$tables" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
            sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
  [ "$(echo $exports)" = "$want_exports" ] || fail "exports [$(echo $exports)], not [$want_exports]"

  imports=$(printf '%s\n' "$tables" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
  for name in $imports; do
    case "$name" in
      KERNEL32.dll|msvcrt.dll) ;;
      *) fail "imports $name" ;;
    esac
  done

  flags=$(printf '%s\n' "$tables" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
  for flag in DYNAMIC_BASE NX_COMPAT; do
    # Not through a pipe: grep -q stops at the match, and the writer's broken
    # pipe would fail the pipeline.
    grep -qx "[[:space:]]*$flag" <<<"$tables" || fail "DllCharacteristics $flags lacks $flag"
  done

  # objdump -h gives each section a line of flags after its line of sizes:
  # CODE for an executable one, READONLY unless it is writable.
  wx=$("$objdump" -h "$dll" | awk '/^ *[0-9]+ /{name=$2; next}
                                   /CODE/ && !/READONLY/{print name}')
  [ -z "$wx" ] || fail "sections both writable and executable: $(echo $wx)"

  [ $bad -eq 0 ] && echo "ok   $dll: exports $want_exports, imports $(echo $imports), $flags"
done

if [ $checked -eq 0 ]; then
  echo "FAIL: no DLL given"
  status=1
fi
exit $status
