#!/bin/sh
# Compiler launcher of the precompiled header's own compile: the header left by the last build is
# removed first, since the compiler cache would otherwise take it for an input of its successor and
# file the new header under a key no fresh checkout computes (so another folder would never find it).
prev=""
for arg in "$@"; do
    if [ "$prev" = "-o" ]; then
        case "$arg" in
        *.gch) rm -f "$arg" ;;
        esac
    fi
    prev="$arg"
done
exec "$@"
