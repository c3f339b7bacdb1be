#!/usr/bin/env python3
"""Writes the client's icon sets as SVG files beside this script.

Run it after changing a drawing:  python3 src/resources/icons/generate.py
The SVG files are committed, so the build needs no Python.

Style: 24 x 24 canvas, 2 px round strokes, one foreground colour per set
(light strokes for dark window colours, dark strokes for light ones) and a
few flat accent colours for state. Tiles of the track diagram use 3 px
tracks so they read at 16 px.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

SETS = {
    "dark": {"fg": "#e6e6e6", "dim": "#8a8a8a", "bg": "#2b2b2b"},
    "light": {"fg": "#3a3a3a", "dim": "#9a9a9a", "bg": "#ffffff"},
}
GREEN = "#43a047"
RED = "#e53935"
AMBER = "#fb8c00"
YELLOW = "#fdd835"
BLUE = "#1e88e5"
GRAY = "#9e9e9e"
DARKRED = "#8e0000"


# --- drawing primitives ----------------------------------------------------

def stroke(d, color, width=2, extra="", cap="round"):
    return (f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="{cap}" stroke-linejoin="round"{extra}/>')


def fill(d, color):
    return f'<path d="{d}" fill="{color}"/>'


def circle(cx, cy, r, color=None, fill_color="none", width=2):
    s = f' stroke="{color}" stroke-width="{width}"' if color else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill_color}"{s}/>'


def rect(x, y, w, h, color=None, fill_color="none", rx=0, width=2, extra=""):
    s = f' stroke="{color}" stroke-width="{width}" stroke-linejoin="round"' if color else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill_color}"{s}{extra}/>'


def badge(color, glyph):
    """Filled disc with a white glyph: the state and log icons."""
    return circle(12, 12, 10, fill_color=color) + stroke(glyph, "#ffffff", 2.4)


def speaker(c):
    return stroke("M3 9h4l5-4v14l-5-4H3z", c)


def waves(c):
    return stroke("M15.5 8.5a5 5 0 0 1 0 7M18.5 5.5a9 9 0 0 1 0 13", c)


def cross_mark(c, x=18, y=12, s=3):
    return stroke(f"M{x - s} {y - s}l{2 * s} {2 * s}M{x + s} {y - s}l{-2 * s} {2 * s}", c)


def slash(c):
    return stroke("M4 4l16 16", c)


def globe(c):
    return circle(12, 12, 9, c) + stroke("M3 12h18M12 3c-3.5 4-3.5 14 0 18M12 3c3.5 4 3.5 14 0 18", c)


def plus_badge(color):
    return circle(18, 18, 5, fill_color=color) + stroke("M18 15.5v5M15.5 18h5", "#ffffff", 1.8)


def track(d, c):
    return stroke(d, c, 3, cap="butt")


# --- icons in both sets ----------------------------------------------------

def i_add(k):
    return stroke("M12 4v16M4 12h16", k["fg"])


def i_remove(k):
    return stroke("M4 12h16", k["fg"])


def i_delete(k):
    return stroke("M4 6h16M9 6V4h6v2M6 6l1 14h10l1-14M10 10v7M14 10v7", k["fg"])


def i_edit(k):
    return stroke("M4 20l1-5L16 4l4 4L9 19zM13.5 6.5l4 4", k["fg"])


def i_up(k):
    return stroke("M5 15l7-7 7 7", k["fg"])


def i_down(k):
    return stroke("M5 9l7 7 7-7", k["fg"])


def i_next_page(k):
    return stroke("M9 5l7 7-7 7", k["fg"])


def i_previous_page(k):
    return stroke("M15 5l-7 7 7 7", k["fg"])


def i_help(k):
    return (circle(12, 12, 9.5, k["fg"]) + stroke("M9.2 9.5a2.8 2.8 0 1 1 4 2.5c-1 .5-1.2 1.2-1.2 2.2", k["fg"])
            + circle(12, 17.3, 1.2, fill_color=k["fg"]))


def i_zoom_in(k):
    return circle(10, 10, 6.5, k["fg"]) + stroke("M15 15l6 6M7 10h6M10 7v6", k["fg"])


def i_zoom_out(k):
    return circle(10, 10, 6.5, k["fg"]) + stroke("M15 15l6 6M7 10h6", k["fg"])


def i_mouse(k):
    return rect(6, 3, 12, 18, k["fg"], rx=6) + stroke("M12 3v6M6 10h12", k["fg"])


def i_hardware(k):
    return (rect(6, 6, 12, 12, k["fg"], rx=1.5) + rect(9.5, 9.5, 5, 5, fill_color=k["fg"])
            + stroke("M9 2v4M12 2v4M15 2v4M9 18v4M12 18v4M15 18v4M2 9h4M2 12h4M2 15h4M18 9h4M18 12h4M18 15h4", k["fg"], 1.6))


def i_lua(k):
    # a script page with braces
    return (stroke("M6 2h8l5 5v15H6z", k["fg"]) + stroke("M14 2v5h5", k["fg"], 1.6)
            + stroke("M10.5 10c-1.5 0-1.5 1-1.5 2s0 1.5-1 1.5c1 0 1 .5 1 1.5s0 2 1.5 2M14.5 10c1.5 0 1.5 1 1.5 2s0 1.5 1 1.5c-1 0-1 .5-1 1.5s0 2-1.5 2", BLUE, 1.5))


def i_board(k):
    return (rect(2.5, 4.5, 19, 15, k["fg"], rx=1.5) + track("M2.5 14h7a4 4 0 0 0 4-4h8", k["fg"])
            + stroke("M13.5 10v-5.5", k["dim"], 1.5))


def i_train(k):
    return (rect(5, 3, 14, 14, k["fg"], rx=3) + rect(8, 6, 8, 4, fill_color=k["fg"], rx=1)
            + circle(9, 13.5, 1.3, fill_color=YELLOW) + circle(15, 13.5, 1.3, fill_color=YELLOW)
            + stroke("M8 17l-3 4M16 17l3 4M7 21h10", k["fg"]))


def i_route(k):
    return (stroke("M5 19c5 0 3-7 7-7s2-7 7-7", k["fg"]) +
            circle(5, 19, 2.5, fill_color=GREEN) + circle(19, 5, 2.5, fill_color=RED))


def i_zone(k):
    return rect(3.5, 3.5, 17, 17, k["fg"], rx=2, extra=' stroke-dasharray="3 2.5"') + circle(12, 12, 2.5, fill_color=k["fg"])


def i_highlight_zone(k):
    return (rect(3.5, 3.5, 17, 17, k["fg"], fill_color=YELLOW, rx=2, extra=' stroke-dasharray="3 2.5" fill-opacity="0.45"')
            + circle(12, 12, 2.5, fill_color=k["fg"]))


def i_clock(k):
    return circle(12, 12, 9.5, k["fg"]) + stroke("M12 6.5V12l3.5 2.5", k["fg"])


def i_run(k):
    return fill("M7 4.5v15a1 1 0 0 0 1.5.9l12-7.5a1 1 0 0 0 0-1.8l-12-7.5A1 1 0 0 0 7 4.5z", GREEN)


def i_stop(k):
    return rect(5, 5, 14, 14, fill_color=RED, rx=2)


def i_automatic(k):
    return (stroke("M20 12a8 8 0 1 1-2.4-5.7M20 4v4h-4", k["fg"])
            + stroke("M9 16l3-8 3 8M10 13.5h4", BLUE, 1.8))


def i_simulation(k):
    return (stroke("M9 3h6M10 3v6l-5.5 9.5A1.7 1.7 0 0 0 6 21h12a1.7 1.7 0 0 0 1.5-2.5L14 9V3", k["fg"])
            + fill("M7.7 15h8.6l2 3.6a.6.6 0 0 1-.5.9H6.2a.6.6 0 0 1-.5-.9z", BLUE))


def i_online(k):
    return (stroke("M2 12h5M17 12h5", k["fg"]) + rect(7, 8, 5, 8, fill_color=GREEN, rx=1)
            + rect(12, 8, 5, 8, fill_color=GREEN, rx=1) + stroke("M12 8v8", k["bg"], 1))


def i_offline(k):
    return (stroke("M2 12h3M19 12h3", k["fg"]) + rect(5, 8, 4.5, 8, k["fg"], rx=1)
            + rect(14.5, 8, 4.5, 8, k["fg"], rx=1))


def power_symbol(c):
    return stroke("M12 3v8M7.5 6a8 8 0 1 0 9 0", c, 2.4)


def i_power_on(k):
    return power_symbol(GREEN)


def i_power_off(k):
    return power_symbol(RED)


def i_mute(k):
    return speaker(k["fg"]) + cross_mark(RED)


def i_unmute(k):
    return speaker(k["fg"]) + waves(k["fg"])


def smoke_puffs(c):
    """A chimney with puffs rising from it."""
    return (rect(4, 15, 6, 6, c, rx=0.5) + circle(9, 10.5, 2.2, c, width=1.8)
            + circle(13.5, 7, 2.8, c, width=1.8) + circle(18.5, 5, 2.8, c, width=1.8))


def i_smoke(k):
    return smoke_puffs(k["fg"])


def i_no_smoke(k):
    return smoke_puffs(k["dim"]) + stroke("M3 3l18 18", RED)


def i_reverse(k):
    return stroke("M4 8h15M15 4l4 4-4 4M20 16H5M9 12l-4 4 4 4", k["fg"])


def i_move_tile(k):
    return stroke("M12 2v20M2 12h20M9 5l3-3 3 3M9 19l3 3 3-3M5 9l-3 3 3 3M19 9l3 3-3 3", k["fg"])


def i_resize_tile(k):
    return (rect(3, 3, 18, 18, k["dim"], rx=1.5, extra=' stroke-dasharray="2.5 2"')
            + stroke("M7 17L17 7M11 7h6v6M7 11v6h6", k["fg"]))


def i_resize_to_contents(k):
    return (rect(8, 8, 8, 8, k["fg"], fill_color=k["dim"], rx=1)
            + stroke("M3 3l3.5 3.5M21 3l-3.5 3.5M3 21l3.5-3.5M21 21l-3.5-3.5M3 7V3h4M21 7V3h-4M3 17v4h4M21 17v4h-4", k["fg"], 1.8))


def i_clear_persistent_variables(k):
    return (stroke("M4 6c0-3 12-3 12 0v11c0 3-12 3-12 0zM4 6c0 3 12 3 12 0M4 11.5c0 3 12 3 12 0", k["fg"])
            + circle(18, 18, 5, fill_color=RED) + stroke("M16 16l4 4M20 16l-4 4", "#ffffff", 1.8))


def i_wizard(k):
    # a wand with sparkles: the guided set-up entries
    return (stroke("M4 20L15 9", k["fg"], 2.6) + stroke("M13.5 10.5l2 2", k["bg"], 1.2)
            + fill("M17 2l1 2.5 2.5 1-2.5 1-1 2.5-1-2.5-2.5-1 2.5-1z", YELLOW)
            + fill("M20.5 10l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z", YELLOW)
            + fill("M9.5 3l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z", YELLOW))


# --- dark set only ---------------------------------------------------------

def i_circle_add(k):
    return circle(12, 12, 9.5, k["fg"]) + stroke("M12 7.5v9M7.5 12h9", k["fg"])


def i_swap(k):
    return stroke("M4 8h16M16 4l4 4-4 4M20 16H4M8 12l-4 4 4 4", k["fg"])


def i_emergency_stop(k):
    return (fill("M8 2h8l6 6v8l-6 6H8l-6-6V8z", RED) + rect(6, 10.5, 12, 3, fill_color="#ffffff", rx=1))


def rails(c):
    return stroke("M2 9h20M2 15h20", c) + stroke("M5 6v12M10 6v12M15 6v12M20 6v12", c, 1.4)


def bolt(color):
    return fill("M13 1L6 13h5l-1 10 8-13h-5z", color)


def i_track_power_on(k):
    return rails(k["dim"]) + bolt(YELLOW)


def i_track_power_off(k):
    return rails(k["dim"]) + stroke("M3 3l18 18", RED, 2.4)


def i_grid_dot(k):
    dots = "".join(circle(x, y, 1.6, fill_color=k["fg"]) for x in (5, 12, 19) for y in (5, 12, 19))
    return dots


def i_grid_line(k):
    return rect(3, 3, 18, 18, k["fg"]) + stroke("M9 3v18M15 3v18M3 9h18M3 15h18", k["fg"], 1.5)


def i_grid_none(k):
    return rect(3, 3, 18, 18, k["fg"])


def i_state_error(k):
    return badge(RED, "M8.5 8.5l7 7M15.5 8.5l-7 7")


def i_state_initializing(k):
    return circle(12, 12, 10, fill_color=AMBER) + "".join(circle(x, 12, 1.6, fill_color="#ffffff") for x in (7.5, 12, 16.5))


def i_state_offline(k):
    return circle(12, 12, 9, k["dim"], width=2.4)


def i_state_online(k):
    return badge(GREEN, "M7.5 12.5l3 3 6-7")


# log levels: a disc in the level's colour with its letter
LOG = {
    "debug": (GRAY, "M9 7v10h2.5a5 5 0 0 0 0-10z"),
    "info": (BLUE, "M12 11v6"),
    "notice": (BLUE, "M9 17V7l6 10V7"),
    "warning": (AMBER, "M12 6.5v7"),
    "error": (RED, "M8.5 8.5l7 7M15.5 8.5l-7 7"),
    "critical": (RED, "M10 7.5v6M14 7.5v6"),
    "fatal": (DARKRED, "M15 7H9.5v10M9.5 12H14"),
}


def log_icon(level):
    color, glyph = LOG[level]

    def draw(k):
        if level == "warning":
            return (fill("M12 2.5l10 18H2z", AMBER) + stroke(glyph, "#ffffff", 2.4)
                    + circle(12, 17, 1.3, fill_color="#ffffff"))
        if level == "critical":
            return (fill("M8 2h8l6 6v8l-6 6H8l-6-6V8z", RED) + stroke(glyph, "#ffffff", 2.4)
                    + circle(10, 17, 1.2, fill_color="#ffffff") + circle(14, 17, 1.2, fill_color="#ffffff"))
        s = badge(color, glyph)
        if level == "info":
            s += circle(12, 7.5, 1.4, fill_color="#ffffff")
        return s
    return draw


def i_df_mute_off(k):
    return speaker(k["dim"]) + cross_mark(k["dim"])


def i_df_mute_on(k):
    return speaker(k["fg"]) + cross_mark(RED)


def i_df_sound_off(k):
    return speaker(k["dim"]) + waves(k["dim"])


def i_df_sound_on(k):
    return speaker(k["fg"]) + waves(GREEN)


def i_world(k):
    return globe(k["fg"])


def i_world_new(k):
    return globe(k["fg"]) + plus_badge(GREEN)


def i_world_close(k):
    return (globe(k["fg"]) + circle(18, 18, 5, fill_color=RED)
            + stroke("M16 16l4 4M20 16l-4 4", "#ffffff", 1.8))


def i_world_load(k):
    return stroke("M3 19V6a1 1 0 0 1 1-1h5l2 2h8a1 1 0 0 1 1 1v2M3 19l3-8h16l-3 8z", k["fg"])


def i_world_save(k):
    return (stroke("M4 4h13l3 3v13H4z", k["fg"]) + rect(8, 4, 7, 5, k["fg"], width=1.6)
            + rect(7, 13, 10, 7, fill_color=k["fg"], rx=0.5))


def i_world_import(k):
    return stroke("M4 14v6h16v-6M12 3v11M8 10l4 4 4-4", k["fg"])


def i_world_export(k):
    return stroke("M4 14v6h16v-6M12 14V3M8 7l4-4 4 4", k["fg"])


def i_world_duplicate(k):
    return rect(8, 8, 12, 12, k["fg"], rx=1.5) + stroke("M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3", k["fg"])


# --- light set only --------------------------------------------------------

def block_body(c):
    return track("M1 12h22", c) + rect(5, 7, 14, 10, c, rx=2)


def i_block_no_power(k):
    return block_body(k["dim"]) + fill("M13 3L8 12.5h3.5l-1 8.5 6-10H13z", k["fg"]) + stroke("M4 4l16 16", RED, 2.2)


def i_block_short_circuit(k):
    return block_body(k["fg"]) + fill("M13 2L7.5 12.5h4l-1.5 9.5 7-11.5H13z", RED)


def i_df_mute(k):
    return speaker(k["fg"]) + cross_mark(k["fg"])


def i_df_sound(k):
    return speaker(k["fg"]) + waves(k["fg"])


def i_input_monitor(k):
    colors = [GREEN, k["dim"], k["dim"], GREEN, k["dim"], GREEN, k["dim"], k["dim"], GREEN]
    return rect(2, 2, 20, 20, k["fg"], rx=2) + "".join(
        circle(7 + 5 * (i % 3), 7 + 5 * (i // 3), 1.8, fill_color=colors[i]) for i in range(9))


def i_output_keyboard(k):
    keys = "".join(rect(3.5 + 6 * (i % 3), 4 + 5.5 * (i // 3), 5, 4.5, k["fg"], rx=1, width=1.4) for i in range(9))
    return keys + rect(9.5, 9.5, 5, 4.5, fill_color=AMBER, rx=1)


# --- track diagram tiles ---------------------------------------------------

def tile(paths, extra=None):
    def draw(k):
        s = "".join(track(p, k["fg"]) for p in paths)
        if extra:
            s += extra(k)
        return s
    return draw


STRAIGHT = "M0 12h24"
DIAG = "M0 24L24 0"
CURVE45_L = "M0 12h6c6 0 10-2 18-12"   # leaves towards the top-right corner
CURVE45_R = "M0 12h6c6 0 10 2 18 12"
CURVE90_L = "M0 12h4a8 8 0 0 0 8-8V0"
CURVE90_R = "M0 12h4a8 8 0 0 1 8 8v4"


def signal(lamps):
    """Signal head beside the track: lamps in a row on a mast."""
    def draw(k):
        w = 4.5 * len(lamps) + 1.5
        x0 = 12 - w / 2
        s = stroke("M12 8.5V12", k["fg"], 1.5)
        s += rect(x0, 1.5, w, 7, k["fg"], fill_color=k["bg"], rx=2, width=1.5)
        for i, color in enumerate(lamps):
            s += circle(x0 + 3 + 4.5 * i, 5, 1.6, fill_color=color)
        return s
    return draw


def bridge(k, upper, sides, deck):
    """The upper track crosses over: a gap in the track below, rails at its sides."""
    return stroke(deck, k["bg"], 9, cap="butt") + track(upper, k["fg"]) + stroke(sides, k["fg"], 1.5)


TILES = {
    "board_tile.rail.straight": tile([STRAIGHT]),
    "board_tile.rail.curve_45": tile([CURVE45_L]),
    "board_tile.rail.curve_90": tile([CURVE90_L]),
    "board_tile.rail.cross_45": tile([STRAIGHT, DIAG]),
    "board_tile.rail.cross_90": tile([STRAIGHT, "M12 0v24"]),
    "board_tile.rail.turnout_left_45": tile([STRAIGHT, CURVE45_L]),
    "board_tile.rail.turnout_right_45": tile([STRAIGHT, CURVE45_R]),
    "board_tile.rail.turnout_left_90": tile([STRAIGHT, CURVE90_L]),
    "board_tile.rail.turnout_right_90": tile([STRAIGHT, CURVE90_R]),
    "board_tile.rail.turnout_wye": tile([CURVE45_L, CURVE45_R]),
    "board_tile.rail.turnout_3way": tile([STRAIGHT, CURVE45_L, CURVE45_R]),
    "board_tile.rail.turnout_left_curved": tile(["M0 12h4c7 0 12-3 16-9l2-3", "M0 12h10c5 0 9-2 12-6l2-2"]),
    "board_tile.rail.turnout_right_curved": tile(["M0 12h4c7 0 12 3 16 9l2 3", "M0 12h10c5 0 9 2 12 6l2 2"]),
    "board_tile.rail.turnout_singleslip": tile([STRAIGHT, DIAG, "M4 12c4 0 5-1 8.5-4.5"]),
    "board_tile.rail.turnout_doubleslip": tile([STRAIGHT, DIAG, "M4 12c4 0 5-1 8.5-4.5", "M20 12c-4 0-5 1-8.5 4.5"]),
    "board_tile.rail.signal_2_aspect": tile([STRAIGHT], signal([RED, GREEN])),
    "board_tile.rail.signal_3_aspect": tile([STRAIGHT], signal([RED, YELLOW, GREEN])),
    "board_tile.rail.buffer_stop": tile(["M0 12h12"], lambda k: stroke("M13.5 6v12", k["fg"], 3)),
    "board_tile.rail.sensor": tile([STRAIGHT], lambda k: rect(8, 8.5, 8, 7, fill_color=YELLOW, rx=1.5)),
    "board_tile.rail.block": tile([STRAIGHT], lambda k: rect(3, 7.5, 18, 9, k["fg"], fill_color=k["bg"], rx=2, width=2)
                                  + rect(6, 10.5, 12, 3, fill_color=k["dim"], rx=1)),
    "board_tile.rail.bridge_90": tile([STRAIGHT], lambda k: bridge(k, "M12 0v24", "M7.5 5v14M16.5 5v14", "M12 5v14")),
    "board_tile.rail.bridge_45_left": tile([STRAIGHT], lambda k: bridge(k, DIAG, "M3.5 14.5l11-11M9.5 20.5l11-11", "M6 18L18 6")),
    "board_tile.rail.bridge_45_right": tile([STRAIGHT], lambda k: bridge(k, "M0 0l24 24", "M3.5 9.5l11 11M9.5 3.5l11 11", "M6 6l12 12")),
    "board_tile.rail.tunnel": tile(["M0 12h10"], lambda k: stroke("M16 5h-4v14h4", k["fg"], 2.5) + track("M12 12h12", k["dim"])),
    "board_tile.rail.one_way": tile([STRAIGHT], lambda k: fill("M9 6.5l8 5.5-8 5.5z", k["fg"])),
    "board_tile.rail.direction_control": tile([STRAIGHT], lambda k: fill("M11 6.5l-7 5.5 7 5.5zM13 6.5l7 5.5-7 5.5z", k["fg"])),
    "board_tile.rail.link": tile(["M0 12h13"], lambda k: circle(17, 12, 4, k["fg"], width=2.5)),
    "board_tile.rail.decoupler": tile([STRAIGHT], lambda k: rect(7, 15, 10, 5, fill_color=BLUE, rx=1) + rect(7, 4, 10, 5, fill_color=BLUE, rx=1)),
    "board_tile.rail.nx_button": tile([STRAIGHT], lambda k: circle(12, 12, 6, k["fg"], fill_color=k["bg"], width=2) + circle(12, 12, 3, fill_color=BLUE)),
    "board_tile.misc.label": lambda k: rect(2.5, 5.5, 19, 13, k["fg"], rx=2) + stroke("M7.5 9h9M12 9v6.5", k["fg"], 2),
    "board_tile.misc.push_button": lambda k: circle(12, 12, 9, k["fg"]) + circle(12, 12, 5, fill_color=RED),
    "board_tile.misc.switch": lambda k: rect(3, 7, 18, 10, k["fg"], rx=5) + circle(16, 12, 3, fill_color=GREEN),
}

BOTH = {
    "add": i_add, "automatic": i_automatic, "board": i_board, "clear_persistent_variables": i_clear_persistent_variables,
    "clock": i_clock, "delete": i_delete, "down": i_down, "edit": i_edit, "hardware": i_hardware, "help": i_help,
    "highlight_zone": i_highlight_zone, "lua": i_lua, "mouse": i_mouse, "move_tile": i_move_tile, "mute": i_mute,
    "next_page": i_next_page, "no_smoke": i_no_smoke, "offline": i_offline, "online": i_online,
    "power_off": i_power_off, "power_on": i_power_on, "previous_page": i_previous_page, "remove": i_remove,
    "resize_tile": i_resize_tile, "resize_to_contents": i_resize_to_contents, "reverse": i_reverse,
    "route": i_route, "run": i_run, "simulation": i_simulation, "smoke": i_smoke, "stop": i_stop, "train": i_train,
    "unmute": i_unmute, "up": i_up, "wizard": i_wizard, "zone": i_zone, "zoom_in": i_zoom_in, "zoom_out": i_zoom_out,
}
BOTH.update(TILES)

DARK_ONLY = {
    "circle/add": i_circle_add,
    "decoder_function.mute.off": i_df_mute_off, "decoder_function.mute.on": i_df_mute_on,
    "decoder_function.sound.off": i_df_sound_off, "decoder_function.sound.on": i_df_sound_on,
    "emergency_stop": i_emergency_stop, "grid_dot": i_grid_dot, "grid_line": i_grid_line, "grid_none": i_grid_none,
    "interface_state.error": i_state_error, "interface_state.initializing": i_state_initializing,
    "interface_state.offline": i_state_offline, "interface_state.online": i_state_online,
    "swap": i_swap, "track_power_off": i_track_power_off, "track_power_on": i_track_power_on,
    "world": i_world, "world_close": i_world_close, "world_duplicate": i_world_duplicate,
    "world_export": i_world_export, "world_import": i_world_import, "world_load": i_world_load,
    "world_new": i_world_new, "world_save": i_world_save,
}
for level in LOG:
    DARK_ONLY["log." + level] = log_icon(level)

LIGHT_ONLY = {
    "block_no_power": i_block_no_power, "block_short_circuit": i_block_short_circuit,
    "decoder_function.mute": i_df_mute, "decoder_function.sound": i_df_sound,
    "input_monitor": i_input_monitor, "output_keyboard": i_output_keyboard,
}


def document(body, size=24):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">'
            f'{body}</svg>\n')


APPICON = document(
    rect(1, 1, 46, 46, fill_color="#1565c0", rx=10)
    + stroke("M6 38h36", "#ffffff", 3) + stroke("M10 42l2-4M18 42l1-4M30 42l-1-4M38 42l-2-4", "#90caf9", 2)
    + rect(13, 9, 22, 24, fill_color="#ffffff", rx=5)
    + rect(17, 13, 14, 7, fill_color="#1565c0", rx=1.5)
    + circle(18.5, 27, 2.2, fill_color=YELLOW) + circle(29.5, 27, 2.2, fill_color=YELLOW)
    + stroke("M18 33l-3 5M30 33l3 5", "#ffffff", 3),
    48)

def write(path, text):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


# Icons kept in a file of another name than the one they are looked up by;
# src/resources/CMakeLists.txt gives them their lookup name back as an alias.
FILE_NAMES = {
    "board_tile.rail.signal_2_aspect": "board_tile.rail.signal_2_lamps",
    "board_tile.rail.signal_3_aspect": "board_tile.rail.signal_3_lamps",
}


def main():
    for set_name, colors in SETS.items():
        icons = dict(BOTH)
        icons.update(DARK_ONLY if set_name == "dark" else LIGHT_ONLY)
        for name, draw in sorted(icons.items()):
            write(f"{set_name}/{FILE_NAMES.get(name, name)}.svg", document(draw(colors)))
    write("appicon.svg", APPICON)


if __name__ == "__main__":
    main()
