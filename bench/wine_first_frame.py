#!/usr/bin/env python3
"""kumo.exe's first frame under Wine, against a minimal Win32 scan of the same files.

Both programs run through `wine` on an 80x25 pseudo-terminal, spawned the
same way, on the same 1023 batch files:
- kumo.exe to its first frame: its ready beep, which Wine's console writes
  as a BEL right after the first complete page;
- kumo_scan_floor.exe (bench/win32/scan_floor.cpp) to its BEL: it lists the
  *.BAT files, opens each, reads its first line and closes it.
The rounds are interleaved, each in a random order. One Wine server stays up
for the whole run in the tests' prefix (build-win/wine, or
KUMO_E2E_WINEPREFIX), as the Windows tests keep it, and a warm-up round of
each goes first, so that neither the server's start nor the prefix's first
use is in the figures. Printed: median, min and max of each, and the ratio
of the medians with the goal.

With --key, kumo.exe is sent a cursor key (Down) right after its first frame,
and the time from that frame to the key's answer (the second entry drawn
again, highlighted) is printed too: the selector answers keys once its
ready beep (100 ms) has sounded; what is above that is the console's.

With --against DIR, another build's kumo.exe (DIR/kumo.exe, an older commit's)
runs in the same interleaved rounds, so that the two builds are compared
under the same load.

    bench/wine_first_frame.py [build-win/bin] [--rounds N] [--files N] [--key]
                              [--against DIR]
"""

import argparse
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

GOAL = 1.3
TIMEOUT = 30.0


def make_directory(files):
    root = tempfile.mkdtemp(prefix="kumo-wine-frame-")
    bat = os.path.join(root, "BAT")
    os.mkdir(bat)
    for i in range(files):
        with open(os.path.join(bat, "J%d.BAT" % (10000 + i)), "wb") as f:
            f.write(b"rem batch file %d\r\n@echo off\r\n" % i)
    return root, bat


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


DOWN = b"\x1b[B"
# The second file's name: the first frame shows it, and the answer to Down
# draws it again.
SECOND_ENTRY = b"J10001"


def time_to_bell(argv, env, cwd, key=False):
    """Seconds from the fork to the first BEL on the terminal, or None; with
    key, the seconds from that BEL to the answer to Down sent then, or None;
    and the process group of the round."""
    started = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    took = None
    answered = None
    after = b""
    try:
        while time.monotonic() < started + TIMEOUT:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            if took is None and b"\a" in chunk:
                took = time.monotonic() - started
                if not key:
                    break
                os.write(fd, DOWN)
                chunk = chunk[chunk.index(b"\a") + 1:]
            if took is not None:
                after += chunk
                if SECOND_ENTRY in after:
                    answered = time.monotonic() - started - took
                    break
    finally:
        # The loader, the selector it started and wine's own start-up
        # process share the terminal's process group.
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)
    return took, answered, pid


def wait_for_exit(group):
    """Waits until no process of the round's process group is left."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if subprocess.run(["pgrep", "-g", str(group)], capture_output=True).returncode != 0:
            return
        time.sleep(0.02)


def summary(values):
    return "median %7.1f ms  min %7.1f  max %7.1f  (%d rounds)" % (
        statistics.median(values) * 1000, min(values) * 1000, max(values) * 1000, len(values))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir", nargs="?", default=os.path.join(here, "..", "build-win", "bin"))
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--files", type=int, default=1023)
    parser.add_argument("--key", action="store_true",
                        help="also time kumo.exe's answer to a key sent at its first frame")
    parser.add_argument("--against", metavar="DIR",
                        help="another build's bin directory, whose kumo.exe runs beside")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin_dir)
    kumo = os.path.join(bin_dir, "kumo.exe")
    floor = os.path.join(bin_dir, "kumo_scan_floor.exe")
    against = os.path.join(os.path.abspath(args.against), "kumo.exe") if args.against else None
    for program in (kumo, floor) + ((against,) if against else ()):
        if not os.path.exists(program):
            sys.exit("%s: missing (cmake --build --preset windows)" % program)
    if not shutil.which("wine") or not shutil.which("wineserver"):
        sys.exit("wine: not installed")

    prefix = os.environ.get("KUMO_E2E_WINEPREFIX") or os.path.join(bin_dir, "..", "wine")
    env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all",
               TERM="xterm-256color")
    env.pop("KUMO", None)
    # A server that stays up as the tests' does, until a minute after its
    # last client; one already running serves as it is.
    subprocess.run(["wineserver", "-p60"], env=env, check=False)

    root, bat = make_directory(args.files)
    programs = {
        "kumo.exe": ["wine", kumo, wine_path(bat)],
        "floor": ["wine", floor, wine_path(bat)],
    }
    if against:
        programs["against"] = ["wine", against, wine_path(bat)]
    times = {name: [] for name in programs}
    answers = {name: [] for name in programs}
    try:
        for round_number in range(args.rounds + 1):
            order = list(programs)
            random.shuffle(order)
            for name in order:
                key = args.key and name != "floor"
                took, answered, group = time_to_bell(programs[name], env, root, key)
                wait_for_exit(group)
                if took is None:
                    print("%s: no bell within %.0f s" % (name, TIMEOUT))
                elif round_number > 0:
                    times[name].append(took)
                    if key and answered is None:
                        print("%s: no answer to the key within %.0f s" % (name, TIMEOUT))
                    elif key:
                        answers[name].append(answered)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    if against:
        print("against:  %s" % against)
    for name, values in times.items():
        print("%-9s %s" % (name, summary(values) if values else "no figure"))
    for name, values in answers.items():
        if values:
            print("%-9s key's answer after the first frame: %s" % (name, summary(values)))
    for name in ("kumo.exe", "against"):
        if times.get(name) and times["floor"]:
            ratio = statistics.median(times[name]) / statistics.median(times["floor"])
            verdict = "met" if ratio <= GOAL else "MISSED"
            print("%-9s / floor: %.2f x (goal <= %.1f x: %s)" % (name, ratio, GOAL, verdict))


if __name__ == "__main__":
    main()
