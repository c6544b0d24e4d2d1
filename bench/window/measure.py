#!/usr/bin/env python3
"""Window measurements under Xvfb: CPU of the title and of a stage in play, how closely
emulated time follows the wall clock (with the window's own choice of renderer, and with SDL's
software and OpenGL renderers asked for by name, on an idle machine and beside stress-ng keeping
every core busy), and the sound through SDL's disk driver.

    bench/window/measure.py [--build build] [--seconds 20] [--sound-seconds 60]
                            [--only baseline,title,play,pace,stress,clip,sound]

CPU is read from /proc/PID/stat (user + system time) of the real program over a span of wall
time that starts once the run has settled; the X server's own CPU is read the same way, and an
idle baseline (the X server with no client, an idle `sleep`, and a bare loop that wakes 70
times a second) is measured beside them. Emulated speed comes from bench/window_pace (the
game on the window host, wall time noted at two refreshes 20 s of emulated time apart, and the
refreshes whose new picture the window held back, with and without a clip written by F8), the
sound from bench/window_sound_latency (latency from a port write falling due to its samples
reaching the disk driver, and whether each tone arrives sample for sample).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TICKS = os.sysconf("SC_CLK_TCK")
# The renderer as the player chooses it: SDL_RENDER_DRIVER, or nothing for the window's own
# choice (its software path where OpenGL is rasterized on the processor, as under Xvfb).
RENDERERS = {"default": None, "software": "software", "opengl": "opengl"}


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def start_xvfb(tmp):
    read_end, write_end = os.pipe()
    log = open(os.path.join(tmp, "xvfb.log"), "w")
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 1)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    display = ":" + number.decode().strip()
    for _ in range(100):
        if subprocess.run(["xwininfo", "-display", display, "-root"], capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    return server, display


def game_env(display, renderer, audio="dummy", extra=None):
    env = dict(os.environ)
    env.update({"DISPLAY": display, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": audio})
    env.pop("SDL_RENDER_DRIVER", None)
    env.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
    if RENDERERS[renderer]:
        env["SDL_RENDER_DRIVER"] = RENDERERS[renderer]
    env.update(extra or {})
    return env


def game_args(build, keys, until_ms, scale=3):
    args = [os.path.join(build, "palette-knight"), "--data", os.path.join(build, "data"),
            "--scale", str(scale), "--until", str(until_ms)]
    if keys:
        args += ["--keys", keys]
    return args


def cpu_window(build, display, server, renderer, keys, settle, seconds):
    """CPU % of one core of the game and of the X server over `seconds` after `settle`."""
    proc = subprocess.Popen(game_args(build, keys, int((settle + seconds + 2) * 1000)),
                            env=game_env(display, renderer), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(settle)
    g0, x0, w0 = cpu_seconds(proc.pid), cpu_seconds(server.pid), time.monotonic()
    time.sleep(seconds)
    g1, x1, w1 = cpu_seconds(proc.pid), cpu_seconds(server.pid), time.monotonic()
    proc.wait()
    wall = w1 - w0
    return 100 * (g1 - g0) / wall, 100 * (x1 - x0) / wall


def pace(build, display, renderer, keys, seconds):
    """The pace bench's report of `seconds` of emulated play."""
    result = subprocess.run([os.path.join(build, "bench", "window_pace"), str(seconds), keys,
                             os.path.join(build, "data")], env=game_env(display, renderer),
                            capture_output=True, text=True)
    return (result.stdout or result.stderr).strip()


def pace_with_clip(build, display, keys, seconds, clip_at):
    """The pace bench with the program as the clip's renderer: with clip_at (seconds of wall
    time after the start), F8 sent to the window then, through xdotool."""
    args = [os.path.join(build, "bench", "window_pace"), str(seconds), keys,
            os.path.join(build, "data"), "3", os.path.join(build, "palette-knight")]
    env = game_env(display, "default")
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    if clip_at is not None:
        time.sleep(clip_at)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Palette Knight",
                        "windowfocus", "--sync", "key", "F8"], env=env, capture_output=True,
                       timeout=30)
    out, _ = proc.communicate(timeout=seconds + 120)
    return " / ".join(line for line in out.strip().splitlines())


def sound(build, display, seconds, tmp):
    heard = os.path.join(tmp, "heard.raw")
    result = subprocess.run([os.path.join(build, "bench", "window_sound_latency"), str(seconds),
                             tmp], env=game_env(display, "software", "disk",
                                                {"SDL_DISKAUDIOFILE": heard}),
                            capture_output=True, text=True)
    return (result.stdout or result.stderr).strip()


def waker_cpu(seconds):
    """CPU % of one core of a loop that does nothing but sleep until the next 1/70 s."""
    code = ("import time\nt=time.monotonic()\nend=t+%f\n"
            "while t<end:\n t+=1/70\n time.sleep(max(0,t-time.monotonic()))\n" % seconds)
    proc = subprocess.Popen([sys.executable, "-c", code])
    start = time.monotonic()
    time.sleep(seconds - 0.5)
    cpu = cpu_seconds(proc.pid)
    wall = time.monotonic() - start
    proc.wait()
    return 100 * cpu / wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--sound-seconds", type=float, default=60)
    parser.add_argument("--only", default="baseline,title,play,pace,stress,clip,sound")
    opts = parser.parse_args()
    wanted = set(opts.only.split(","))
    keys = os.path.join(HERE, "play.keys")
    tmp = tempfile.mkdtemp(prefix="pk-measure-")
    server, display = start_xvfb(tmp)
    secs = opts.seconds
    try:
        if "baseline" in wanted:
            x0, w0 = cpu_seconds(server.pid), time.monotonic()
            idle = subprocess.Popen(["sleep", str(secs)])
            time.sleep(secs)
            idle_cpu = cpu_seconds(idle.pid)
            idle.wait()
            x1, w1 = cpu_seconds(server.pid), time.monotonic()
            print(f"baseline: X server alone {100 * (x1 - x0) / (w1 - w0):.2f}%, "
                  f"idle sleep {100 * idle_cpu / secs:.2f}%, a loop waking at 70 Hz "
                  f"{waker_cpu(secs):.2f}% of a core over {secs:.0f} s", flush=True)
        for renderer in RENDERERS:
            if "title" in wanted:
                g, x = cpu_window(opts.build, display, server, renderer, None, 2, secs)
                print(f"title {renderer}: game {g:.2f}%, X server {x:.2f}% of a core", flush=True)
            if "play" in wanted:
                g, x = cpu_window(opts.build, display, server, renderer, keys, 2, secs)
                print(f"play {renderer}: game {g:.2f}%, X server {x:.2f}% of a core", flush=True)
            if "pace" in wanted:
                print(f"pace {renderer}: {pace(opts.build, display, renderer, keys, secs)}",
                      flush=True)
            if "stress" in wanted:
                if not shutil.which("stress-ng"):
                    print("stress: stress-ng is not installed", flush=True)
                    continue
                load = subprocess.Popen(["stress-ng", "--cpu", "0", "--quiet"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    time.sleep(1)
                    report = pace(opts.build, display, renderer, keys, secs)
                finally:
                    load.terminate()
                    load.wait()
                print(f"pace {renderer} beside stress-ng --cpu 0: {report}", flush=True)
        if "clip" in wanted:
            # The clip key halfway through the span: its save and script written on the
            # game's thread, its render in a process of its own beside the window.
            for clip_at in (None, 2 + secs / 2):
                what = "with F8 at %.0f s" % clip_at if clip_at else "without a clip"
                print(f"pace default, {what}: "
                      f"{pace_with_clip(opts.build, display, keys, secs, clip_at)}", flush=True)
        if "sound" in wanted:
            print(sound(opts.build, display, opts.sound_seconds, tmp), flush=True)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
