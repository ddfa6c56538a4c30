#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Power cuts under the service, in the virtual machine (check_powercut.sh
prepares the image, the payload and the accelerator, then runs this).

Each boot gets a tpg300-sim of its own on a pty of this host, which records
every byte with its time. The host ends QEMU with SIGKILL at a moment chosen
against that record or against the guest's reports: inside a cycle, right
after a cycle's last reply (the data line's sync and the current-values
rewrite), inside a start that a reload began, right after a reload, or at
any moment (the settings rewrites go on all the time). Then, on the disk
image itself, before anything boots again: e2fsck must find the file system
clean once its journal is replayed, and the files the service writes are
read out and checked against what the simulator answered. The next boot
checks that the service started by itself, that tpg300-plot reads each
earlier campaign whole, and that a new campaign began within two delays.

Unflushed writes are lost: the guest's page cache lives in QEMU's memory and
dies with it. The root disk is a raw file with cache=writeback: the guest
sees a disk with a volatile write cache and flushes it (fdatasync, fsync,
the journal's commits) as it would a real drive's; what it flushed has
reached this host's kernel, which is not cut, so it survives. Writes QEMU
handed to this host but the guest never flushed survive as well, as on a
drive that happens to write its cache out before the power goes: nothing
the guest did not flush is promised, but such writes are not thrown away
either.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

STATES = {"1": "Underrange", "2": "Overrange", "3": "Measuring circuit error",
          "4": "Measuring circuit switched off", "5": "No hardware"}
CIRCUITS = ("PA1", "PA2", "PB1", "PB2")
HEADER_LINES = 19  # 16 header lines, 2 empty ones, the column header
KINDS = ("cycle", "values", "start", "reload", "any")
FOLDER = "/var/lib/tpg300/lab"


class Failure(Exception):
    pass


class Hung(Failure):
    """The emulated machine never got to the guest's script."""


def decoded(reply):
    """A pressure reply as the data file holds it."""
    status = reply[:1]
    return reply[2:] if status == "0" else STATES.get(status, "")


def transcript(path):
    """Each whole line of the simulator's record, both ways, in order:
    (seconds since the simulator's start, 'in' or 'out', text without CR LF)."""
    pattern = re.compile(r"^\s*([0-9.]+) (in |out) ((?:[0-9A-F]{2} ?)*) ")
    pending = {"in": b"", "out": b""}
    lines = []
    try:
        text = open(path, "rb").read().decode("ascii", "replace")
    except FileNotFoundError:
        return lines
    for row in text.splitlines():
        m = pattern.match(row)
        if not m:
            continue
        way = m.group(2).strip()
        pending[way] += bytes.fromhex(m.group(3))
        while b"\n" in pending[way]:
            line, pending[way] = pending[way].split(b"\n", 1)
            lines.append((float(m.group(1)), way, line.rstrip(b"\r").decode("latin-1")))
    return lines


def readings(lines):
    """The readings the simulator answered: the four pressures in the engine's
    order, each with the time of the last one's data line."""
    found = []
    mnemonic = None
    group = []
    for when, way, text in lines:
        if way == "in":
            if text in CIRCUITS or re.fullmatch(r"[A-Z]{3}", text):
                mnemonic = text
            continue
        if text.startswith("\x06") or text.startswith("\x15") or mnemonic is None:
            continue
        if mnemonic not in CIRCUITS:
            group = []
            continue
        if CIRCUITS.index(mnemonic) != len(group):
            group = []
            if mnemonic != "PA1":
                continue
        group.append(decoded(text))
        if len(group) == 4:
            found.append((when, tuple(group)))
            group = []
    return found


class Disk:
    """The guest's root file system, read on this host between two boots."""

    def __init__(self, path, work):
        self.path = path
        self.work = work

    def fsck(self):
        # The journal replayed as the kernel would at the next mount, then a
        # full check that may change nothing and must find nothing.
        replay = subprocess.run(["e2fsck", "-y", "-E", "journal_only", self.path],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if replay.returncode > 1:
            raise Failure("e2fsck could not replay the journal (exit %d):\n%s" % (replay.returncode, replay.stdout))
        check = subprocess.run(["e2fsck", "-fn", self.path], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
        if check.returncode != 0:
            raise Failure("e2fsck -fn after the cut (exit %d):\n%s" % (check.returncode, check.stdout))

    def extract(self, into):
        shutil.rmtree(into, ignore_errors=True)
        os.makedirs(into)
        subprocess.run(["debugfs", "-R", "rdump %s %s" % (FOLDER, into), self.path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return os.path.join(into, os.path.basename(FOLDER))


class DataFile:
    """One campaign's file as the cut left it."""
    NAME = re.compile(r"^data_TPG300_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.txt$")
    LINE = re.compile(r"^(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)\t(\d+)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)$")

    def __init__(self, path):
        self.name = os.path.basename(path)
        self.raw = open(path, "rb").read()
        self.damage = []
        if b"\0" in self.raw:
            self.damage.append("zero bytes at offset %d" % self.raw.index(b"\0"))
        text = self.raw.decode("utf-8", "replace")
        whole, _, self.tail = text.rpartition("\n")
        rows = whole.split("\n") if whole else []
        header, body = rows[:HEADER_LINES], rows[HEADER_LINES:]
        if len(header) < HEADER_LINES or any(not r for r in header[:16]) or header[16] or header[17] \
                or not header[18].startswith("Date et heure de la mesure\t"):
            self.damage.append("its header is not whole")
        if self.tail and len(rows) < HEADER_LINES:
            self.damage.append("it ends inside its header")
        self.lines = []
        for row in body:
            m = self.LINE.match(row)
            if not m:
                self.damage.append("a line that is not a reading: %r" % row[:80])
                continue
            self.lines.append((m.group(1), int(m.group(2)), m.groups()[2:]))
        # Whole seconds: a campaign started between two cycles may have its
        # first cycle within the second of its start's reading.
        elapsed = [e for _, e, _ in self.lines]
        if elapsed and (elapsed[0] != 0 or any(b < a for a, b in zip(elapsed, elapsed[1:]))):
            self.damage.append("elapsed times out of order: %s" % elapsed[:10])

    def numeric_a1(self):
        return sum(1 for _, _, values in self.lines if re.fullmatch(r"[0-9.]+E[-+]\d\d", values[0]))


class Run:
    def __init__(self, args):
        self.args = args
        self.work = args.run
        self.disk = Disk(os.path.join(self.work, "root.raw"), self.work)
        self.files = {}  # name -> bytes, every campaign file seen after a cut
        self.history = []  # every reading in the files, in order: (date, values)
        self.stats = dict(cuts=0, lines=0, lost=0, damaged=0, half=0, drafts=0, temporaries=0, hung=0)
        self.kinds = {k: 0 for k in KINDS}
        self.pending_reads = {}  # what the next boot's plot must read of each file
        self.delays = {5, 6}
        self.left = set()  # temporaries the previous cut left

    # ---- one boot ----

    def boot(self, number):
        tag = "%03d" % number
        link = os.path.join(self.work, "controller")
        for stale in (link,):
            if os.path.lexists(stale):
                os.unlink(stale)
        record = os.path.join(self.work, "transcript-%s.txt" % tag)
        sim = subprocess.Popen([self.args.sim, "--link", link, "--transcript", record],
                               stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "sim-%s.log" % tag), "w"))
        deadline = time.monotonic() + 10
        while not os.path.exists(link):
            if time.monotonic() > deadline:
                raise Failure("the simulator made no port")
            time.sleep(0.02)
        # The simulator's clock starts before this moment: a reply at its time
        # s came at the latest at ready + s on this host's clock.
        ready = time.monotonic()
        self.report = os.path.join(self.work, "report-%s.log" % tag)
        open(self.report, "w").close()
        qemu = subprocess.Popen(
            ["qemu-system-x86_64"] + self.args.accel.split() + [
                "-m", "1024", "-smp", "2", "-nographic", "-nodefaults", "-no-reboot",
                "-kernel", os.path.join(self.args.image, "vmlinuz"),
                "-initrd", os.path.join(self.args.image, "initrd.img"),
                "-append", "root=/dev/vda rw console=ttyS0 panic=-1 systemd.show_status=0",
                "-drive", "file=%s,if=virtio,format=raw,cache=writeback" % self.disk.path,
                "-drive", "file=%s,if=virtio,format=raw,readonly=on" % os.path.join(self.work, "payload.img"),
                "-device", "qemu-xhci,id=xhci",
                "-chardev", "serial,id=controller,path=%s" % os.path.realpath(link),
                "-device", "usb-serial,bus=xhci.0,chardev=controller",
                "-serial", "file:%s" % os.path.join(self.work, "console-%s.log" % tag),
                "-serial", "file:%s" % self.report],
            stdout=open(os.path.join(self.work, "qemu-%s.log" % tag), "w"), stderr=subprocess.STDOUT)
        return sim, qemu, record, ready

    def reports(self):
        return [line.strip() for line in open(self.report, "rb").read().decode("utf-8", "replace").splitlines()]

    def wait_report(self, qemu, prefix, seconds, after=0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            lines = self.reports()
            for i, line in enumerate(lines[after:], after):
                if line.startswith("fail "):
                    raise Failure("guest: " + line[5:])
                if line.startswith(prefix):
                    return i
            if qemu.poll() is not None:
                raise Failure("QEMU ended before the guest reported %r" % prefix)
            time.sleep(0.02)
        if prefix == "phase":
            raise Hung("no %r from the guest within %d s" % (prefix, seconds))
        raise Failure("no %r from the guest within %d s" % (prefix, seconds))

    def wait_transcript(self, record, predicate, seconds):
        deadline = time.monotonic() + seconds
        seen = len(transcript(record))
        while time.monotonic() < deadline:
            lines = transcript(record)
            for line in lines[seen:]:
                if predicate(line):
                    return
            seen = len(lines)
            time.sleep(0.01)
        raise Failure("the awaited exchange did not come within %d s" % seconds)

    def cut_moment(self, kind, qemu, record):
        """Waits for the moment of a cut of this kind to come, a few cycles
        into the boot's campaign."""
        time.sleep(random.uniform(0, 8))
        if kind == "cycle":
            self.wait_transcript(record, lambda l: l[1] == "in" and l[2] == "PA1", 30)
            time.sleep(random.uniform(0, 0.25))
        elif kind == "values":
            self.wait_transcript(record, lambda l: l[1] == "in" and l[2] == "PB2", 30)
            self.wait_transcript(record, lambda l: l[1] == "out" and not l[2].startswith("\x06"), 5)
            time.sleep(random.uniform(0, 0.08))
        elif kind in ("start", "reload"):
            at = len(self.reports())
            self.wait_report(qemu, "reload", 30, after=at)
            if kind == "start":
                self.wait_transcript(record, lambda l: l[1] == "in" and l[2] == "PNR", 30)
                time.sleep(random.uniform(0, 0.9))
            else:
                time.sleep(random.uniform(0, 0.3))
        else:
            time.sleep(random.uniform(0, 4))

    # ---- after a cut ----

    def check_boot_reports(self, lines):
        """What the guest found at the boot after a cut."""
        csv = {l.split()[1]: int(l.split()[2]) for l in lines if l.startswith("csv ")}
        om = {l.split()[1]: int(l.split()[2]) for l in lines if l.startswith("om ")}
        for name, (rows, numeric) in self.pending_reads.items():
            if csv.get(name) != rows:
                raise Failure("tpg300-plot --csv read %s rows of %s, which holds %d whole readings"
                              % (csv.get(name), name, rows))
            if om.get(name) != numeric:
                raise Failure("the history export gave %s A1 samples of %s, which holds %d A1 values"
                              % (om.get(name), name, numeric))
        self.pending_reads = {}
        delay_line = next((l for l in lines if l.startswith("delay ")), None)
        campaign = next((l for l in lines if l.startswith("campaign ")), None)
        if campaign:
            _, name, tenths = campaign.split()
            if name in self.files:
                raise Failure("the new campaign went into an earlier file: %s" % name)
            if int(tenths) > 10 * 2 * max(self.delays) + 10:
                raise Failure("the new campaign began %.1f s after the service and its port were there (%s)"
                              % (int(tenths) / 10, delay_line))
            return name, int(tenths) / 10
        return None, None

    def check_after_cut(self, folder, answered, ready, cut):
        data = os.path.join(folder, "data")
        config = os.path.join(folder, "config")
        names = sorted(os.listdir(data)) if os.path.isdir(data) else []
        campaign_names = [n for n in names if DataFile.NAME.match(n)]
        # What an interrupted write left: the next start must take it away.
        left = {"data/" + n for n in names if re.match(r"^data_TPG300_.*\.txt\.[A-Za-z]{6}$", n)}
        left |= {"config/" + n for n in (os.listdir(config) if os.path.isdir(config) else [])
                 if re.match(r"^config_.*\.ini\.[A-Za-z]{6}$", n)}
        stayed = left & self.left
        if stayed:
            raise Failure("left by the previous cut and still there after a start: %s" % sorted(stayed))
        self.left = left
        self.stats["drafts"] += sum(1 for n in left if n.startswith("data/data_TPG300_2"))
        self.stats["temporaries"] += sum(1 for n in left if not n.startswith("data/data_TPG300_2"))
        new = []
        for name in campaign_names:
            f = DataFile(os.path.join(data, name))
            if name in self.files:
                if f.raw != self.files[name]:
                    raise Failure("%s, a campaign of an earlier boot, changed" % name)
                continue
            new.append(f)
        lines = []
        for f in new:
            if f.damage:
                self.stats["damaged"] += 1
                raise Failure("%s: %s" % (f.name, "; ".join(f.damage)))
            if f.tail:
                self.stats["half"] += 1
            lines += [(f.name, date, values) for date, _, values in f.lines]
            self.files[f.name] = f.raw
            self.pending_reads[f.name] = (len(f.lines), f.numeric_a1())
        values = [v for _, _, v in lines]
        expected = [v for _, v in answered]
        if values != expected[:len(values)]:
            first = next(i for i, (a, b) in enumerate(zip(values, expected + [None] * len(values))) if a != b)
            raise Failure("reading %d of this boot: the file holds %s, the simulator answered %s"
                          % (first, values[first], expected[first] if first < len(expected) else "nothing more"))
        owed = sum(1 for when, _ in answered if ready + when < cut - 1.0)
        if len(values) < owed:
            raise Failure("%d readings answered more than 1 s before the cut, %d in the files"
                          % (owed, len(values)))
        lost = len(expected) - len(values)
        if lost > 1:
            raise Failure("%d readings lost to one cut" % lost)
        self.stats["lines"] += len(values)
        self.stats["lost"] += lost
        self.history += [(date, v) for _, date, v in lines]

        current = os.path.join(data, "data_TPG300_current.txt")
        if self.history:
            text = open(current, "rb").read().decode("utf-8", "replace") if os.path.exists(current) else ""
            rows = [r.split("\t:\t", 1)[-1] for r in text.split("\n")]
            whole = [(d, tuple(v)) for d, v in self.history[-2:]]
            if len(rows) != 5 or (rows[0], tuple(rows[1:])) not in whole:
                self.stats["damaged"] += 1
                raise Failure("the current-values file is neither the latest reading nor the one before: %r" % text)
        checks = {"config_rs232.ini": r"(/dev/ttyUSB0|/dev/serial/by-id/[^\n]+)\n4",
                  "config_parametres.ini": r"[56]",
                  "config_http.ini": r"127\.0\.0\.1:1930[01]"}
        for name, pattern in checks.items():
            path = os.path.join(config, name)
            content = open(path, "rb").read().decode("utf-8", "replace") if os.path.exists(path) else None
            if content is None or not re.fullmatch(pattern, content):
                self.stats["damaged"] += 1
                raise Failure("%s holds neither of its two contents: %r" % (name, content))
        return len(values), lost

    # ---- the whole run ----

    def main(self):
        shutil.copyfile(os.path.join(self.args.image, "root.img"), self.disk.path)
        started = time.monotonic()
        number = 0
        while True:
            done = self.stats["cuts"]
            last = (self.args.cuts and done >= self.args.cuts) or \
                   (not self.args.cuts and time.monotonic() - started > self.args.seconds)
            sim, qemu, record, ready = self.boot(number)
            hung = False
            try:
                try:
                    at = self.wait_report(qemu, "phase", self.args.boot_seconds)
                except Hung:
                    # Under QEMU's emulation on a loaded host a boot now and
                    # then stalls in the kernel before any of this test's
                    # work (soft lockups in udev): cut there, checked like
                    # any cut, and told apart in the figures.
                    if number == 0:
                        raise
                    hung = True
                    kind = "hung boot"
                    cut = time.monotonic()
                    qemu.send_signal(signal.SIGKILL)
                    qemu.wait()
                    raise
                if number == 0 and not self.reports()[at].startswith("phase install"):
                    raise Failure("the first boot found the package installed")
                self.wait_report(qemu, "http", 120, after=at)
                name, after = self.check_boot_reports(self.reports())
                if number > 0 and name is None:
                    raise Failure("no new campaign after the cut")
                if number > 0:
                    print("  boot %d: the service started by itself, %s began %.1f s after it and its port"
                          % (number, name, after))
                self.wait_report(qemu, "running", 60, after=at)
                kind = KINDS[number % len(KINDS)] if not last else "any"
                self.cut_moment(kind, qemu, record)
                cut = time.monotonic()
                qemu.send_signal(signal.SIGKILL)
                qemu.wait()
            except Hung:
                if not hung:
                    raise
            finally:
                if qemu.poll() is None:
                    qemu.kill()
                    qemu.wait()
                sim.send_signal(signal.SIGTERM)
                sim.wait()
            self.disk.fsck()
            if last and not hung:
                break
            answered = readings(transcript(record))
            folder = self.disk.extract(os.path.join(self.work, "after-%03d" % number))
            checked, lost = self.check_after_cut(folder, answered, ready, cut)
            if hung:
                self.stats["hung"] += 1
                print("boot %d hung under the emulation before the guest's script, cut there; "
                      "%d readings answered, %d in the files; fsck clean" % (number, len(answered), checked), flush=True)
                number += 1
                continue
            self.stats["cuts"] += 1
            self.kinds[kind] += 1
            print("cut %d (%s): %d readings answered, %d in the files, %d lost; fsck clean"
                  % (self.stats["cuts"], kind, len(answered), checked, lost), flush=True)
            number += 1
        s = self.stats
        print("cuts %d (%s), lines checked %d, lines lost %d, files damaged %d, "
              "half lines left %d, header drafts left %d, temporaries left %d, boots hung and cut %d"
              % (s["cuts"], ", ".join("%s %d" % kv for kv in self.kinds.items()), s["lines"], s["lost"],
                 s["damaged"], s["half"], s["drafts"], s["temporaries"], s["hung"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--accel", required=True)
    parser.add_argument("--cuts", type=int, default=0)
    parser.add_argument("--seconds", type=float, default=240)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--boot-seconds", type=float, default=300)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    random.seed(seed)
    print("seed %d" % seed, flush=True)
    try:
        Run(args).main()
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
