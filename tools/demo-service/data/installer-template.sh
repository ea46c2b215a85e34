#!/bin/sh
# The demo's stand-in installer. The demo service serves this one script under the name of every
# installer of its catalogue ("<key>-<version>-<variant>.sh"); run, it records that version of that
# product as installed, where and how a real installer does, so that the program sees the
# installation finish. Arguments are accepted and ignored, as a real installer's /SILENT /AUTORUN
# would be.
set -eu
name=$(basename "$0" .sh)
key=${name%%-*}
rest=${name#*-}
version=${rest%-*}
# A real installer takes a while; so does this one.
sleep 1
dir="${XDG_DATA_HOME:-$HOME/.local/share}/Brevant/Versions"
mkdir -p "$dir"
printf '{"%s": {"version": "%s"}}\n' "$key" "$version" > "$dir/$key.json.part"
mv "$dir/$key.json.part" "$dir/$key.json"
