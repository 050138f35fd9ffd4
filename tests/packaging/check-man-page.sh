#!/bin/sh
# Usage: check-man-page.sh MANPATH NAME
# Fails when man cannot find NAME under MANPATH, when groff warns while rendering it, or when
# lexgrog finds no whatis entry in it.
set -eu
manpath=$1
name=$2
page=$(man -M "$manpath" -w "$name")
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -M "$manpath" --warnings "$name" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    exit 1
fi
lexgrog "$page"
