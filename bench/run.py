#!/usr/bin/python3
"""Palette Knight's speed in one table: what is measured, how, the figure, its target, pass.

Usage: bench/run.py BUILD_DIR   (`make bench`)

Every target of time is a ratio to a floor measured in the same run (the frame's two page
copies, a plain decode loop, Pillow's decode of the same file, the demo run alone with a raw
write of its captured bytes, the demo with --capture for its video files, the start-up and the
demo alone for a save file's load), never an absolute figure, so it holds on a slower or busier
machine; sizes are limited in bytes.
Google Benchmark figures are medians of repetitions of CPU time; whole-process figures are
medians of several runs of the real binary. The picture decoder is compared with Pillow
decoding the same file in this one Python process, the two measured in turns. The table is
printed as Markdown, so it can go into bench/README.md as it stands; a missed target's row
says MISS, the missed rows are named on standard error and the exit status is 1.
"""

import json
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from session_keys import write_session

GAME_PICTURES = ["stage.pcx", "stage1.pcx", "logo.pcx"]
PICTURES = GAME_PICTURES + ["noise.pcx"]
TINY = "tiny.pcx"
MISS = "MISS"
DEMO = Path(__file__).resolve().parent.parent / "demos" / "demo.keys"
LONG_RUN_MS = 1_000_000
# A frame of the whole headless run, start-up and all, in page copies: the former 100,000
# frames per CPU second (10 us a frame) over the copies' 1.48 us in the run that set it.
RUN_FRAME_TARGET = 6.8
# The capture in its floor (the demo alone and a raw write of its files): the former 300x
# real time (58.5 ms) over the floor as it would be on the machine that set it, where the demo
# alone ran at 4,058x real time (2,026x here, with a 25.2 ms floor): 58.5 / 12.6.
CAPTURE_TARGET = 4.6
# The video files of the demo against the demo with --capture in the same run: the targets of
# 50x real time for the GIF and the lossless file (351 ms for the demo's 17.55 s) and 5x for
# H.264 at 960x720 (3.51 s), over the capture's 117 ms on the machine that set them.
VIDEO_ROWS = [  # what, file, options, target in captures, size limit in bytes
    ("GIF", "demo.gif", [], 3.0, 400_000),
    ("lossless MKV", "demo.mkv", [], 3.0, None),
    ("H.264 at 960x720", "demo.mp4", ["--video-scale", "3"], 30.0, 3_000_000),
    ("WebM", "demo.webm", [], None, None),
]
# The states' targets in page copies: 1 ms for a quick save, 5 ms for a quick load and for a
# rewind step, and 50 ms for the slowest wall time from one rewind step to the next (20
# pictures a second), over the copies' 1.47 us in the runs that set them (this machine, 20
# December 2026).
QUICK_SAVE_TARGET = 680
QUICK_LOAD_TARGET = 3400
REWIND_STEP_TARGET = 3400
REWIND_PACE_TARGET = 34_000
# The sizes' limits, in bytes: 60 s of rewind history, a save of a 30-minute session.
HISTORY_LIMIT = 8_000_000
SAVE_FILE_LIMIT = 100_000
# That save loaded in a fresh process, over the start-up alone and the demo alone: the former
# 1 s over the 15.9 ms of the two on the machine that set it.
SAVE_LOAD_TARGET = 63
SESSION_MINUTES = 30
REWIND_POINTS = [2, 10, 20, 30]  # minutes into the session
# The libretro core's targets: a retro_serialize and a retro_unserialize together in 0.5 ms (a
# save and a load before every run for run-ahead, whose frame is 14.3 ms) over the copies'
# 1.47 us of the states' runs; a run of the stage at most twice the headless host's refresh.
CORE_SAVE_LOAD_TARGET = 340
CORE_RUN_TARGET = 2.0
CORE_RUN_TURNS = 5


def pcx_file(width, height, pixels):
    """An ordinary 8-bit PCX file: header, rows run-length encoded one by one (a run never
    crosses a row, rows padded to an even length), the 0x0C marker and a 768-byte palette."""
    stride = width + width % 2
    header = bytearray(128)
    header[0:4] = bytes([0x0A, 5, 1, 8])
    header[8:12] = (width - 1).to_bytes(2, "little") + (height - 1).to_bytes(2, "little")
    header[12:16] = (72).to_bytes(2, "little") * 2
    header[65] = 1
    header[66:68] = stride.to_bytes(2, "little")
    header[68] = 1
    body = bytearray()
    for y in range(height):
        line = pixels[y * width:(y + 1) * width] + bytes(stride - width)
        x = 0
        while x < stride:
            run = 1
            while x + run < stride and run < 63 and line[x + run] == line[x]:
                run += 1
            if run == 1 and line[x] < 0xC0:
                body.append(line[x])
            else:
                body += bytes([0xC0 | run, line[x]])
            x += run
    return bytes(header) + bytes(body) + b"\x0c" + bytes(i % 256 for i in range(768))


def literal_share(path):
    """How much of a PCX file's pixel stream is literal bytes, not runs."""
    data = path.read_bytes()
    stream, i, literal, coded = data[128:-769], 0, 0, 0
    while i < len(stream):
        if stream[i] >= 0xC0:
            i += 2
        else:
            literal += 1
            i += 1
        coded += 1
    return literal / coded


def picture_folder(data, folder):
    """The game's pictures beside two fixtures: noise.pcx, 320x200 of noise below 0xC0 (so
    nearly every pixel is a literal byte), and tiny.pcx, one pixel (the fixed cost of a call).
    Pillow must read each fixture back as the pixels it was made of."""
    from PIL import Image

    folder.mkdir()
    for name in GAME_PICTURES:
        shutil.copy(data / name, folder / name)
    rng = random.Random(1)
    fixtures = {"noise.pcx": (320, 200, bytes(rng.randrange(0xC0) for _ in range(64000))),
                TINY: (1, 1, b"\x07")}
    for name, (width, height, pixels) in fixtures.items():
        (folder / name).write_bytes(pcx_file(width, height, pixels))
        with Image.open(folder / name) as image:
            if image.size != (width, height) or image.tobytes() != pixels:
                raise SystemExit(f"{name}: Pillow does not read the fixture as it was made")
    return folder


def google_benchmarks(bench, data, pattern, repetitions=9):
    """Median CPU time in ns of each benchmark matching pattern."""
    out = subprocess.run(
        [str(bench), f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        env={**os.environ, "PK_DATA_DIR": str(data)}, check=True, capture_output=True, text=True)
    medians = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit(f"{b['name']}: {b.get('error_message')}")
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            medians[b["run_name"]] = b["cpu_time"] * scale
    return medians


def state_benchmark(bench, data, session, name):
    """The counters of one of states_bench.cpp's runs, each in a process of its own as a
    player's program is (the heap of an earlier run would change what a snapshot's memory
    costs)."""
    out = subprocess.run(
        [str(bench), f"--benchmark_filter=^{name}/", "--benchmark_format=json"],
        env={**os.environ, "PK_DATA_DIR": str(data), "PK_SESSION_KEYS": str(session)},
        check=True, capture_output=True, text=True)
    (b,) = json.loads(out.stdout)["benchmarks"]
    if b.get("error_occurred"):
        raise SystemExit(f"{name}: {b.get('error_message')}")
    return b


def state_rows(row, bench, game, data, folder, copies, demo_wall):
    """Quick save and load, the rewind history and its steps, and a save file, at points of a
    player's 30-minute session."""
    session = folder / "session.keys"
    write_session(session, SESSION_MINUTES)
    end_ms = SESSION_MINUTES * 60_000

    def spans(b, what):
        return (f"median {b[what + '_median_us']:.0f} us, 99% {b[what + '_p99_us']:.0f} us, "
                f"slowest {b[what + '_max_us']:.0f} us (CPU {b[what + '_cpu_max_us']:.0f} us)")

    def in_copies(us):
        return f"{us * 1e3 / copies:.0f}x the copies"

    save, early = (state_benchmark(bench, data, session, f"BM_QuickSave/{m}") for m in (30, 2))
    us = save["take_median_us"]
    row("quick save", f"BM_QuickSave/30: a snapshot with its movie ({save['movie_bytes']:.0f} "
        "keyboard bytes) at each of 700 refreshes before minute 30, state_request's return to "
        f"state_taken; at minute 2 median {early['take_median_us']:.0f} us",
        f"{us:.0f} us = {in_copies(us)}; {spans(save, 'take')}; {save['snapshot_bytes']:,.0f} "
        "bytes", f"median <= {QUICK_SAVE_TARGET}x the copies", us * 1e3 <= QUICK_SAVE_TARGET * copies)
    slot = state_benchmark(bench, data, session, "BM_QuickSaveToSlot/30")
    row("quick save with its slot file", "BM_QuickSaveToSlot/30: StateKeeper's quick save at each "
        "refresh there, the snapshot and its save file written", f"{slot['save_median_us']:.0f} us "
        f"= {in_copies(slot['save_median_us'])}; {spans(slot, 'save')}", "", None)
    load, early = (state_benchmark(bench, data, session, f"BM_QuickLoad/{m}") for m in (30, 2))
    us = load["load_median_us"]
    row("quick load", "BM_QuickLoad/30: the snapshot of minute 30 loaded at each of 700 "
        "refreshes, state_request's return to state_loaded; at minute 2 median "
        f"{early['load_median_us']:.0f} us", f"{us:.0f} us = {in_copies(us)}; {spans(load, 'load')}",
        f"median <= {QUICK_LOAD_TARGET}x the copies", us * 1e3 <= QUICK_LOAD_TARGET * copies)

    rewinds = {m: state_benchmark(bench, data, session, f"BM_Rewind/{m}") for m in REWIND_POINTS}
    worst = max(rewinds.values(), key=lambda b: b["step_median_us"])
    points = ", ".join(f"{m} min {b['step_median_us']:.0f} / {b['step_max_us']:.0f} us"
                       for m, b in rewinds.items())
    us = worst["step_median_us"]
    row("rewind step", "BM_Rewind/M: rewind held with 60 s of history at minutes "
        f"{', '.join(map(str, REWIND_POINTS))}, each step the keeper's pop to the load's end "
        f"(median / slowest: {points}); the point of the slowest median",
        f"{us:.0f} us = {in_copies(us)}; {spans(worst, 'step')}",
        f"median <= {REWIND_STEP_TARGET}x the copies", us * 1e3 <= REWIND_STEP_TARGET * copies)
    slowest = max(b["between_steps_max_us"] for b in rewinds.values())
    pace = min(b["steps_per_second"] for b in rewinds.values())
    row("rewind pace", "BM_Rewind/M: wall time from one step's start to the next (the refresh and "
        "the game up to the next, headless: nothing presented), over all the points",
        f"slowest {slowest / 1e3:.1f} ms = {in_copies(slowest)}; at least {pace:,.0f} steps a "
        "second", f"slowest <= {REWIND_PACE_TARGET:,}x the copies",
        slowest * 1e3 <= REWIND_PACE_TARGET * copies)
    take = max(b["take_median_us"] for b in rewinds.values())
    push = max(b["push_median_us"] for b in rewinds.values())
    row("rewind history in play", "BM_Rewind/M: each refresh of the 61 s before the point, the "
        "snapshot taken (no movie) and pushed (XOR with the last, zstd); the largest of the "
        "points' medians", f"take {take:.0f} us + push {push:.0f} us = {in_copies(take + push)}, "
        f"{(take + push) * 70 / 1e4:.1f}% of a core at 70 refreshes a second", "", None)
    history = max(b["history_bytes"] for b in rewinds.values())
    row("60 s of rewind history", "RewindHistory::bytes() as the rewind starts, "
        f"{worst['history_snapshots']:.0f} snapshots, the largest of the points",
        f"{history / 1e6:.2f} MB", f"< {HISTORY_LIMIT / 1e6:.0f} MB", history < HISTORY_LIMIT)
    held = max(b["history_heap_bytes"] for b in rewinds.values())
    row("60 s of rewind history, memory held", "the heap in use (mallinfo2) as the rewind starts "
        "less before the first refresh played, the largest of the points",
        f"{held / 1e6:,.2f} MB", f"< {HISTORY_LIMIT / 1e6:.0f} MB", held < HISTORY_LIMIT)

    saved = folder / "session.pks"
    bare = folder / "bare.keys"
    write_session(bare, SESSION_MINUTES, repeat=False)
    sizes = {}
    for keys in (bare, session):
        saved.unlink(missing_ok=True)
        status = run_binary([str(game), "--headless", "--data", str(data), "--keys", str(keys),
                             "--until", str(end_ms), "--save", str(saved)])[2]
        if status != 3:
            raise SystemExit(f"the {SESSION_MINUTES}-minute session ended with status {status}")
        sizes[keys] = saved.stat().st_size
    size = sizes[session]
    row("save file of 30 minutes", "--save at --until 1800000 of the session as the window "
        "records it (the keyboard's repeats in); without the repeats, as a script has it, "
        f"{sizes[bare] / 1e3:,.1f} kB", f"{size / 1e3:,.1f} kB", f"< {SAVE_FILE_LIMIT / 1e3:.0f} kB",
        size < SAVE_FILE_LIMIT)
    start_up = median_run([str(game), "--headless", "--data", str(data), "--until", "1"])[0]
    wall, cpu, status = median_run([str(game), "--headless", "--data", str(data), "--load",
                                    str(saved), "--until", str(end_ms + 1)])
    floor = start_up + demo_wall
    row("save file loaded", f"--load of that save, --until 1 ms past its moment (status {status}), "
        f"a fresh process, wall time (CPU {cpu * 1e3:.0f} ms), against the start-up alone "
        f"(--until 1: {start_up * 1e3:.1f} ms) plus the demo alone ({demo_wall * 1e3:.1f} ms)",
        f"{wall * 1e3:.1f} ms = {wall / floor:.2f}x the floor", f"<= {SAVE_LOAD_TARGET}x the floor",
        status == 3 and wall <= SAVE_LOAD_TARGET * floor)


def core_rows(row, build, data, folder, copies):
    """The libretro core as a front-end drives it, at points of the same 30-minute session: a
    save and a load at every run, a run against the headless host's refresh, and a state loaded
    by a core of another session."""
    bench = build / "bench" / "libretro_bench"
    if not bench.exists():
        row("libretro core", "bench/libretro_bench is not built (no libretro.h: retroarch-dev)",
            "", "", None)
        return
    session = folder / "session.keys"
    write_session(session, SESSION_MINUTES)
    save_load, early = (state_benchmark(bench, data, session, f"BM_CoreSaveLoad/{m}")
                        for m in (30, 2))
    us = save_load["save_load_median_us"]
    row("core state save and load", "BM_CoreSaveLoad/30: retro_serialize then retro_unserialize "
        "of it before each of 700 runs after minute 30, as run-ahead does (save median "
        f"{save_load['save_median_us']:.0f} us, load {save_load['load_median_us']:.0f} us); at "
        f"minute 2 median {early['save_load_median_us']:.0f} us",
        f"{us:.0f} us = {us * 1e3 / copies:.0f}x the copies; 99% "
        f"{save_load['save_load_p99_us']:.0f} us, slowest {save_load['save_load_max_us']:.0f} us",
        f"median <= {CORE_SAVE_LOAD_TARGET}x the copies", us * 1e3 <= CORE_SAVE_LOAD_TARGET * copies)
    # A run is a few microseconds and the two sides are timed apart, so a load on the machine
    # that falls on one of them moves the ratio: it is the median of five processes.
    turns = sorted((state_benchmark(bench, data, session, "BM_CoreRun/10")
                    for _ in range(CORE_RUN_TURNS)),
                   key=lambda b: b["core_run_cpu_mean_us"] / b["headless_refresh_cpu_mean_us"])
    ratios = [b["core_run_cpu_mean_us"] / b["headless_refresh_cpu_mean_us"] for b in turns]
    run = turns[len(turns) // 2]
    core, headless = run["core_run_cpu_mean_us"], run["headless_refresh_cpu_mean_us"]
    row("core run of a stage refresh", "BM_CoreRun/10: retro_run at each of 700 runs after "
        "minute 10 (the game, its sound, its picture converted where it changed), CPU time, "
        "mean, against the headless host from one refresh's start to the next over the same "
        f"refreshes; the median of {CORE_RUN_TURNS} processes, from {ratios[0]:.2f}x to "
        f"{ratios[-1]:.2f}x (its medians {run['core_run_cpu_median_us']:.2f} and "
        f"{run['headless_refresh_cpu_median_us']:.2f} us)",
        f"{core:.2f} us = {core / headless:.2f}x the headless {headless:.2f} us",
        f"<= {CORE_RUN_TARGET}x the headless refresh", core <= CORE_RUN_TARGET * headless)
    elsewhere = state_benchmark(bench, data, session, "BM_CoreLoadElsewhere/30")
    ms = elsewhere["load_elsewhere_median_us"] / 1e3
    row("core state of another process", "BM_CoreLoadElsewhere/30: retro_unserialize of a state "
        "of minute 30 by a core of another session: its movie replayed from power-on",
        f"{ms:.1f} ms", "", None)
    second = state_benchmark(bench, data, session, "BM_CoreSecondInstance/30")
    us = second["second_instance_median_us"]
    row("core state followed by a second instance", "BM_CoreSecondInstance/30: a core of "
        "another session loads the states a first one saved at each of 700 runs after minute "
        "30, two runs ahead after each, as RetroArch's second instance for run-ahead does "
        f"(the first load replays from power-on: slowest {second['second_instance_max_us'] / 1e3:.0f} ms)",
        f"median {us:.0f} us = {us * 1e3 / copies:.0f}x the copies; 99% "
        f"{second['second_instance_p99_us']:.0f} us",
        f"median <= {CORE_SAVE_LOAD_TARGET}x the copies", us * 1e3 <= CORE_SAVE_LOAD_TARGET * copies)


def pillow_decode_ns(path, seconds=0.3):
    """CPU time of Image.open + load of one file, as the benchmarks give theirs: the median of
    a few bursts."""
    from PIL import Image

    bursts = []
    for _ in range(5):
        n = 0
        start = time.process_time()
        while time.process_time() - start < seconds / 5:
            Image.open(path).load()  # load closes the file it opened
            n += 1
        bursts.append((time.process_time() - start) / n * 1e9)
    return statistics.median(bursts)


def run_binary(args):
    """Wall seconds, CPU seconds (user + system) and exit status of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    status = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, status


def long_script(path):
    """1000 s of play in the stages: walk both ways, attack, jump, and a bonus now and then."""
    lines = ["500 down enter", "550 up enter"]
    cycle = [(0, "down right"), (400, "up right"), (500, "down left"), (900, "up left"),
             (1000, "down space"), (1100, "up space"), (1300, "down alt"), (1350, "up alt"),
             (1500, "down g"), (1550, "up g")]
    for start in range(1500, LONG_RUN_MS, 2000):
        lines += [f"{start + dt} {event}" for dt, event in cycle]
    path.write_text("\n".join(lines) + "\n")


def trace_of(game, data, keys, folder, until=None):
    trace = folder / "trace.jsonl"
    args = [str(game), "--headless", "--data", str(data), "--keys", str(keys), "--trace", str(trace)]
    if until:
        args += ["--until", str(until)]
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [json.loads(line) for line in trace.read_text().splitlines()]


def median_run(args, runs=7, before_each=None):
    results = []
    for _ in range(runs):
        if before_each:
            before_each()
        results.append(run_binary(args))
    return (statistics.median(r[0] for r in results), statistics.median(r[1] for r in results),
            results[0][2])


def median_raw_write(files, folder, runs=7):
    """Wall seconds to write the bytes of files, name by name, into an emptied folder: open,
    one write, close, as plainly as the file system allows; the median of runs."""
    times = []
    for _ in range(runs):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        start = time.perf_counter()
        for name, data in files.items():
            fd = os.open(folder / name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.write(fd, data)
            os.close(fd)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    build = Path(sys.argv[1]).resolve()
    bench, game, data = build / "bench" / "pk_bench", build / "palette-knight", build / "data"
    rows = []

    def row(what, how, figure, target, passed):
        mark = "-" if passed is None else ("yes" if passed else MISS)
        rows.append((what, how, figure, target, mark))

    g = google_benchmarks(bench, data, "BM_StageFrame$|BM_StageHitFrame$|BM_PlaySoundFile$|"
                          "BM_ReadSoundFile$|BM_TwoPageMemcpy$|BM_PlaceSprite/100/80$|"
                          "BM_CopySpriteRows$")
    copies = g["BM_TwoPageMemcpy"]

    def frame_row(what, how, name, target=None):
        ns = g[name]
        row(what, how, f"{ns / 1e3:.2f} us = {ns / copies:.2f}x the copies",
            f"<= {target}x the copies" if target else "",
            None if target is None else ns <= target * copies)

    row("two page copies (floor)", "BM_TwoPageMemcpy: two plain 64000-byte memcpy",
        f"{copies / 1e3:.2f} us", "", None)
    frame_row("stage frame", "BM_StageFrame: run_frame, monster on screen, both page copies",
              "BM_StageFrame", 2)
    frame_row("hit frame", "BM_StageHitFrame: run_frame with the energy text and the effect, "
              "whole", "BM_StageHitFrame", 2)
    frame_row("hit effect alone", "BM_PlaySoundFile: OK.SND opened and read, 20 notes, 40 waits",
              "BM_PlaySoundFile")
    frame_row("effect's file read alone", "BM_ReadSoundFile: OK.SND opened, 21 bytes read, "
              "closed", "BM_ReadSoundFile")
    place, rows_copy = g["BM_PlaceSprite/100/80"], g["BM_CopySpriteRows"]
    row("sprite placement", "BM_PlaceSprite/100/80: a 48x48 sprite on the screen, against "
        "BM_CopySpriteRows (its 48 rows by memcpy)", f"{place / 1e3:.3f} us = "
        f"{place / rows_copy:.2f}x the row copies ({rows_copy / 1e3:.3f} us)", "", None)

    with tempfile.TemporaryDirectory(prefix="pk-bench-") as tmp:
        folder = Path(tmp)
        pictures = picture_folder(data, folder / "pictures")
        names = PICTURES + [TINY]
        ours, plain, theirs = ({n: [] for n in names} for _ in range(3))
        for _ in range(3):  # in turns, so that a busy machine slows both alike
            p = google_benchmarks(bench, pictures, "BM_DecodePicture/|BM_PlainPcxLoop/", 5)
            for n in names:
                ours[n].append(p[f"BM_DecodePicture/{n[:-4]}"])
                plain[n].append(p[f"BM_PlainPcxLoop/{n[:-4]}"])
                theirs[n].append(pillow_decode_ns(pictures / n))
        ours, plain, theirs = ({n: statistics.median(v[n]) for n in names}
                               for v in (ours, plain, theirs))
        ours_fixed, theirs_fixed = ours[TINY], theirs[TINY]
        row("PCX fixed cost a call", f"{TINY} (1x1): load_picture_to_page vs Pillow open+load",
            f"ours {ours_fixed / 1e3:.1f} us, Pillow {theirs_fixed / 1e3:.1f} us", "", None)
        for n in PICTURES:
            o, t, floor = ours[n], theirs[n], plain[n]
            share = f"{literal_share(pictures / n):.0%} of its codes literal bytes"
            row(f"PCX {n} vs Pillow, a call", f"load_picture_to_page vs Pillow open+load, same "
                f"file ({share})", f"{o / 1e3:.1f} us vs {t / 1e3:.1f} us: {t / o:.2f}x Pillow",
                ">= 1x Pillow", o <= t)
            op, tp = o - ours_fixed, t - theirs_fixed
            row(f"PCX {n} vs Pillow, its pixels", f"each call less its own {TINY} call: the "
                "64000 pixels alone", f"{op / 64000:.2f} vs {tp / 64000:.2f} ns a pixel: "
                f"{tp / op:.2f}x Pillow", "", None)
            row(f"PCX {n} vs a plain loop", "BM_PlainPcxLoop: one read of the whole file, the "
                "run-length loop from memory", f"{o / 1e3:.1f} us = {o / floor:.2f}x the "
                f"loop's {floor / 1e3:.1f} us", "", None)

        keys = folder / "long.keys"
        long_script(keys)
        frames = sum(1 for e in trace_of(game, data, keys, folder, LONG_RUN_MS)
                     if e["ev"] == "wait" and e["ms"] == 50)
        wall, cpu, status = median_run([str(game), "--headless", "--data", str(data), "--keys",
                                        str(keys), "--until", str(LONG_RUN_MS)], runs=5)
        per_frame = cpu / frames * 1e9
        row("headless 1000 s", f"--until 1000000 with play ({frames} frames, status {status}), "
            "CPU time of the process a frame", f"{per_frame / 1e3:.2f} us = "
            f"{per_frame / copies:.2f}x the copies", f"<= {RUN_FRAME_TARGET}x the copies",
            status == 3 and per_frame <= RUN_FRAME_TARGET * copies)

        demo_ms = trace_of(game, data, DEMO, folder)[-1]["t"]
        demo_wall, cpu, status = median_run([str(game), "--headless", "--data", str(data),
                                             "--keys", str(DEMO)])
        row("demo", f"demos/demo.keys, {demo_ms / 1000:.2f} s emulated, wall time",
            f"{demo_wall * 1e3:.1f} ms ({demo_ms / 1000 / demo_wall:,.0f}x real time)", "", None)
        capture = folder / "capture"

        def empty_capture():
            subprocess.run(["rm", "-rf", str(capture)], check=True)

        wall, cpu, status = median_run([str(game), "--headless", "--data", str(data), "--keys",
                                        str(DEMO), "--capture", str(capture)],
                                       before_each=empty_capture)
        written = {p.name: p.read_bytes() for p in sorted(capture.glob("*.png"))}
        raw = median_raw_write(written, folder / "raw")
        floor = demo_wall + raw
        row("demo with --capture", f"{len(written)} PNGs, wall time (CPU {cpu * 1000:.0f} ms), "
            f"against the demo alone ({demo_wall * 1e3:.1f} ms) plus a raw write of the same "
            f"{sum(map(len, written.values())):,} bytes to as many files ({raw * 1e3:.1f} ms)",
            f"{wall * 1e3:.1f} ms = {wall / floor:.2f}x the floor", f"<= {CAPTURE_TARGET}x the "
            "floor", status == 0 and wall <= CAPTURE_TARGET * floor)

        capture_wall = wall
        for what, name, options, target, size_limit in VIDEO_ROWS:
            video = folder / name
            wall, cpu, status = median_run(
                [str(game), "--headless", "--data", str(data), "--keys", str(DEMO), "--video",
                 str(video)] + options, runs=5, before_each=lambda: video.unlink(missing_ok=True))
            size = video.stat().st_size if status == 0 else 0
            goals = ([f"<= {target}x the capture"] if target else []) + (
                [f"< {size_limit / 1e3:,.0f} kB"] if size_limit else [])
            passed = None
            if goals:
                passed = (status == 0 and (not target or wall <= target * capture_wall)
                          and (not size_limit or size < size_limit))
            row(f"demo as {what}", f"--video {name} {' '.join(options)}, wall time (CPU "
                f"{cpu * 1000:.0f} ms), against the demo with --capture ({capture_wall * 1e3:.1f} "
                "ms)", f"{wall * 1e3:.0f} ms = {wall / capture_wall:.2f}x the capture, "
                f"{demo_ms / 1000 / wall:.0f}x real time, {size / 1e3:,.0f} kB",
                ", ".join(goals), passed)

        state_rows(row, bench, game, data, folder, copies, demo_wall)
        core_rows(row, build, data, folder, copies)

    header = ("what", "how measured", "figure", "target", "pass")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    red = "\033[31m" + MISS + "\033[0m" if sys.stdout.isatty() else MISS
    for r in rows:
        print("| " + " | ".join(r[:4] + (red if r[4] == MISS else r[4],)) + " |")
    missed = [r[0] for r in rows if r[4] == MISS]
    for what in missed:
        print(f"bench/run.py: target missed: {what}", file=sys.stderr)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
