#!/usr/bin/env bash
# Builds the project and starts the wizard.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" >&2
exec "$root/build/src/shell/LicytexResizer" "$@"
