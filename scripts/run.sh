#!/usr/bin/env bash
# Builds the project and starts it. Until the wizard window exists this runs the terminal
# tool: with no arguments it shows its help, otherwise it converts the files named.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" >&2
if [[ $# -eq 0 ]]; then
    exec "$root/build/src/cli/licytex-resize" --help
fi
exec "$root/build/src/cli/licytex-resize" "$@"
