#!/bin/sh
# Demo installer of Brevant Ostinel 4.0.2.11: records the version as installed, where and how the real
# installer does, so that the program sees the installation finish. Arguments are accepted and
# ignored, as the real installer's /SILENT /AUTORUN would be.
set -eu
# A real installer takes a while; so does this one.
sleep 1
key='ostinel'
version='4.0.2.11'
dir="${XDG_DATA_HOME:-$HOME/.local/share}/Brevant/Versions"
mkdir -p "$dir"
printf '{"%s": {"version": "%s"}}\n' "$key" "$version" > "$dir/$key.json.part"
mv "$dir/$key.json.part" "$dir/$key.json"
