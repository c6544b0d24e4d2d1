#!/usr/bin/python3
"""Runs the core through retro-gtk, the libretro library of GNOME's games front-end, as that
front-end does (the core in retro-gtk's own runner process): booted on the game's data as
content, a pad of this script's own pressing Start at frame 40 and holding right from frame
130; frame 35 (the title) written as raw RGB; a state saved at frame 200 through retro-gtk,
100 frames, the state loaded and the same 100 frames again, each frame's digest written.
Exits 77 where retro-gtk or its Python bindings are missing.

    retro_gtk_run.py CORE CONTENT SYSTEM OUT
writes OUT/title.rgb (width x height x 3) and OUT/run.txt: the frames a second, whether the
core's states are open, width, height and aspect ratio on one line, then the two runs'
digests, one a line, with a blank line between them."""
import sys
from pathlib import Path

try:
    import gi
    gi.require_version("Retro", "1")
    from gi.repository import GObject, Retro
except (ImportError, ValueError):
    sys.exit(77)


class Pad(GObject.Object, Retro.Controller):
    """A RetroPad whose buttons held are a set the script changes between frames."""

    def __init__(self):
        super().__init__()
        self.held = set()

    def do_get_input_state(self, input):
        if input.get_controller_type() != Retro.ControllerType.JOYPAD:
            return 0
        known, button = input.get_joypad()
        return 1 if known and button in self.held else 0

    def do_get_controller_type(self):
        return Retro.ControllerType.JOYPAD

    def do_get_capabilities(self):
        return 1 << int(Retro.ControllerType.JOYPAD)

    def do_get_supports_rumble(self):
        return False

    def do_set_rumble_state(self, effect, strength):
        pass


core_file, content, system, out = sys.argv[1:5]
out = Path(out)
core = Retro.Core.new(core_file)
core.set_system_directory(system)
frames = []
core.connect("video-output", lambda c, pixdata: frames.append(pixdata.to_pixbuf()))
core.set_medias([Path(content).resolve().as_uri()])
core.boot()
pad = Pad()
core.set_controller(0, pad)


def play(frame):
    """Frame `frame` with the pad's buttons of that frame; the digest of its picture."""
    pad.held = set()
    if 40 <= frame < 43:
        pad.held.add(Retro.JoypadId.START)
    if frame >= 130:
        pad.held.add(Retro.JoypadId.RIGHT)
    pad.emit_state_changed()
    before = len(frames)
    core.iteration()
    if len(frames) != before + 1:
        sys.exit(f"frame {frame}: the core gave {len(frames) - before} pictures")
    return hash(frames[-1].get_pixels())


def rgb(pixbuf):
    width, channels, stride = pixbuf.get_width(), pixbuf.get_n_channels(), pixbuf.get_rowstride()
    pixels = pixbuf.get_pixels()
    return b"".join(bytes(pixels[y * stride + x * channels + c] for x in range(width) for c in range(3))
                    for y in range(pixbuf.get_height()))


for frame in range(200):
    play(frame)
    if frame == 35:
        title = frames[-1]
        (out / "title.rgb").write_bytes(rgb(title))
state = out / "state.bin"
core.save_state(str(state))
first = [play(frame) for frame in range(200, 300)]
core.load_state(str(state))
again = [play(frame) for frame in range(200, 300)]
with open(out / "run.txt", "w") as f:
    f.write(f"{core.get_frames_per_second():.4f} {int(core.get_can_access_state())} "
            f"{title.get_width()} {title.get_height()} {Retro.pixbuf_get_aspect_ratio(title):.4f}\n")
    f.write("\n".join(str(d) for d in first) + "\n\n" + "\n".join(str(d) for d in again) + "\n")
