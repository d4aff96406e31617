#!/usr/bin/env python3
"""Start to first frame of kumo, fzf and dialog on the same 1023 batch files.

Each program runs on an 80x25 pseudo-terminal; its first frame is the moment
its output shows what marks a complete first screen (kumo: the ready beep;
fzf: its match count; dialog: its buttons, drawn after the list). Runs are interleaved, 21 of
each, and the medians are printed with their ratios to kumo's. A program
that is not installed is said to be missing and left out.

    bench/other_selectors.py [build/bin]
"""

import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time
import fcntl

RUNS = 21
FILES = 1023


def make_directory():
    root = tempfile.mkdtemp(prefix="kumo-others-")
    bat = os.path.join(root, "BAT")
    os.mkdir(bat)
    for i in range(FILES):
        with open(os.path.join(bat, "J%d.BAT" % (10000 + i)), "wb") as f:
            f.write(b"rem batch file %d\r\n@echo off\r\n" % i)
    return root, bat


def first_frame(argv, env, marker, timeout=10.0):
    """Seconds from the fork to the first output holding marker."""
    started = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    answered = {}
    took = None
    deadline = started + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            # Answer as a terminal does: the device attributes, the cursor.
            for query, reply in ((b"\x1b[c", b"\x1b[?62;22c"), (b"\x1b[6n", b"\x1b[1;1R")):
                while seen.count(query) > answered.get(query, 0):
                    os.write(fd, reply)
                    answered[query] = answered.get(query, 0) + 1
            if marker in seen:
                took = time.monotonic() - started
                break
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
    return took


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "bin")
    root, bat = make_directory()
    names = sorted(os.listdir(bat))
    env = dict(os.environ, TERM="xterm-256color", SELECTOR_AUDIO="0",
               KUMO="C:" + bat.replace("/", "\\"), TMP="C:" + root.replace("/", "\\"))
    programs = {"kumo": ([os.path.join(bin_dir, "kumo")], b"\a")}
    fzf = shutil.which("fzf")
    if fzf:
        listing = os.path.join(root, "names.txt")
        with open(listing, "w") as f:
            f.write("\n".join(names) + "\n")
        programs["fzf"] = (["sh", "-c", 'exec "$0" < "$1"', fzf, listing], b"%d/%d" % (FILES, FILES))
    else:
        print("fzf: not installed")
    dialog = shutil.which("dialog")
    if dialog:
        items = []
        for n in names:
            items += [n, "rem batch file"]
        programs["dialog"] = ([dialog, "--menu", "Batch files", "25", "80", "20"] + items,
                              b"Cancel")
    else:
        print("dialog: not installed")
    times = {name: [] for name in programs}
    for _ in range(RUNS):
        for name, (argv, marker) in programs.items():
            took = first_frame(argv, env, marker)
            if took is not None:
                times[name].append(took)
    shutil.rmtree(root, ignore_errors=True)
    ours = statistics.median(times["kumo"]) if times["kumo"] else None
    for name, values in times.items():
        if not values:
            print("%-7s no first frame" % name)
            continue
        median = statistics.median(values)
        ratio = " (%.2f x kumo)" % (median / ours) if ours else ""
        print("%-7s %8.2f ms median of %d%s" % (name, median * 1000, len(values), ratio))


if __name__ == "__main__":
    main()
