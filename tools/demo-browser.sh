#!/usr/bin/env bash
# The browser of the headless demo: xdg-open hands it the sign-in address. It goes through the demo
# service's sign-in and approval pages with curl, as a user in a browser would, and the last page
# sends it to the program's loopback callback, which completes the sign-in.
# Usage (through xdg-open): BROWSER=tools/demo-browser.sh xdg-open URL
set -eu

url=${1:?usage: demo-browser.sh URL}
log=${STOWPORT_DEMO_BROWSER_LOG:-/dev/null}

# Hand the address over and return at once, as a browser's launcher does.
(curl --silent --show-error --location --max-redirs 10 --max-time 60 --output /dev/null \
    --write-out 'browser: %{url_effective} answered %{http_code}\n' "$url" >> "$log" 2>&1 || true) &
exit 0
