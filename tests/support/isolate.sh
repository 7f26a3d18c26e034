#!/usr/bin/env bash
# Runs one test program in a process group of its own and, when it ends, ends whatever
# it left behind (browser helper processes, a site server after a crash), so that no
# stray process keeps the test runner's output pipes open.
set -m
"$@" &
pid=$!
trap 'kill -KILL -- -"$pid" 2>/dev/null; exit 124' TERM INT
wait "$pid"
rc=$?
kill -KILL -- -"$pid" 2>/dev/null
exit $rc
