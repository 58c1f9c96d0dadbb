#!/usr/bin/env bash
# Makes FOLDER hold exactly COUNT empty files (kept between runs: made once, checked after).
# Runs side by side take turns (FOLDER.lock): none removes it while another makes it.
set -euo pipefail
folder=$1 count=$2
exec 9>"$folder.lock"
flock 9
if [ -d "$folder" ] && [ "$(find "$folder" -mindepth 1 -maxdepth 1 | wc -l)" -eq "$count" ]; then exit 0; fi
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
seq -f 'entry-%06g.dat' 0 $((count - 1)) | xargs touch
