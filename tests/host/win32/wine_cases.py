#!/usr/bin/python3
"""Runs trovaleza.exe under wine against the test doubles and checks what they logged.

Called by run_wine_tests.sh inside xvfb-run with WINEPREFIX set to a fresh prefix:
    wine_cases.py <build folder> <screenshot folder>
The build folder holds stage/ (the program laid out as shipped, with the doubles) and tools/
(probe.exe, host_unit_checks.exe).
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

PERSONALIZE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
DESKTOP = r"HKCU\Control Panel\Desktop"
REGISTRARS = [
    "trovaleza/text_to_speech", "trovaleza/audio_playback", "trovaleza/printing",
    "trovaleza/screen_geometry", "trovaleza/sharing", "trovaleza/url_launcher",
    "trovaleza/window_manager",
]
ARGUMENTS = ["Ação.crd", "--x"]
FAILED_CONTROLLER = "Failed to create view controller."
DWM_DARK_MODE = 20
WM_FONTCHANGE = 0x001D
WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320

failures = []


class Case:
    """Collects the failures of one host run under a name."""

    def __init__(self, name):
        self.name = name

    def check(self, condition, message):
        if not condition:
            failures.append(f"{self.name}: {message}")
        return condition


def wine(*args, output=None, **kwargs):
    """Runs a wine program to its end. Its output goes to a file, never a pipe: the wine
    services it starts inherit the handles and would hold a pipe open long after."""
    return subprocess.run(["wine", *args], stdin=subprocess.DEVNULL,
                          stdout=output or subprocess.DEVNULL, stderr=subprocess.STDOUT,
                          **kwargs)


def text_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def set_registry(dpi, light_theme):
    wine("reg", "add", DESKTOP, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f",
         check=True, timeout=30)
    if light_theme is None:
        wine("reg", "delete", PERSONALIZE, "/v", "AppsUseLightTheme", "/f", timeout=30)
    else:
        wine("reg", "add", PERSONALIZE, "/v", "AppsUseLightTheme", "/t", "REG_DWORD", "/d",
             str(light_theme), "/f", check=True, timeout=30)


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def run_host(work, stage, tools, name, probe_args, extra_env=None):
    """Starts the host from a folder that is not its own, with the probe beside it.
    Returns (exit code, stderr text, log events)."""
    log = os.path.join(work, f"{name}.jsonl")
    if os.path.exists(log):
        os.remove(log)
    # The program's folder holds the dwmapi.dll double; only the host runs use it.
    overrides = os.environ.get("WINEDLLOVERRIDES", "")
    env = dict(os.environ, TROVALEZA_WIN32_TEST_LOG=log,
               WINEDLLOVERRIDES=";".join(filter(None, [overrides, "dwmapi=n"])))
    env.update(extra_env or {})
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere, exist_ok=True)
    stderr_path = os.path.join(work, f"{name}.stderr")
    probe_path = os.path.join(work, f"{name}.probe")
    with open(stderr_path, "w") as stderr, open(probe_path, "w") as probe_output:
        host = subprocess.Popen(["wine", os.path.join(stage, "trovaleza.exe"), *ARGUMENTS],
                                cwd=elsewhere, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=stderr)
        probe = subprocess.run(["wine", os.path.join(tools, "probe.exe"), *probe_args],
                               cwd=elsewhere, env=env, stdin=subprocess.DEVNULL,
                               stdout=probe_output, stderr=subprocess.STDOUT, timeout=60)
        try:
            host.wait(timeout=30)
        except subprocess.TimeoutExpired:
            host.kill()
            host.wait()
            failures.append(f"{name}: the host did not end")
    if probe.returncode != 0:
        failures.append(f"{name}: probe ended with {probe.returncode}: {text_of(probe_path)}")
    return host.returncode, text_of(stderr_path), read_log(log)


def windows_path(path):
    """The new prefix maps the Unix root to drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def bmp_to_png(bmp_path, png_path):
    """The probe's 32-bit top-down BMP as an RGB PNG."""
    with open(bmp_path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    height = abs(height)
    rows = []
    for y in range(height):
        start = offset + y * width * 4
        row = data[start:start + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows.append(b"\x00" + bytes(rgb))

    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def index_of(events, event, start=0, **fields):
    for i in range(start, len(events)):
        e = events[i]
        if e["event"] == event and all(e.get(k) == v for k, v in fields.items()):
            return i
    return -1


def rect(origin, size):
    return [origin, origin, origin + size[0], origin + size[1]]


def check_start(case, events, window):
    """Creation, engine project, arguments, plug-ins and the first frame."""
    frame = index_of(events, "frame_before")
    if not case.check(frame >= 0, "no frame was drawn"):
        return
    before, after = events[frame], events[frame + 1]
    case.check(before["window"] == window, f"created at {before['window']}, expected {window}")
    case.check(before["visible"] is False, "visible before the first frame")
    case.check(after["event"] == "frame_after" and after["visible"] is True,
               "not shown by the first frame")

    engine = events[index_of(events, "engine_create")]
    case.check(engine["paths_in_exe_folder"], "engine paths are not in the program's folder")
    case.check(engine["assets"].endswith("\\data\\app_assets"), f"assets {engine['assets']}")
    case.check(engine["icu_data"].endswith("\\data\\icudtl.dat"), f"ICU {engine['icu_data']}")
    case.check(engine["app_library"].endswith("\\data\\app.so"), f"app {engine['app_library']}")
    case.check(engine["entry_point_null"], "a custom entry point name was passed")
    expected_hex = [a.encode("utf-8").hex() for a in ARGUMENTS]
    case.check(engine["arguments_hex"] == expected_hex,
               f"engine got arguments {engine['arguments_hex']}, expected {expected_hex}")
    entry = index_of(events, "app_entry")
    case.check(entry >= 0 and events[entry]["arguments_hex"] == expected_hex,
               "the app's entry did not get exactly the arguments")

    names = [e["name"] for e in events[:frame] if e["event"] == "registrar"]
    case.check(names == REGISTRARS, f"registrars before the frame: {names}")
    registered = [e["registrar"] for e in events[:frame] if e["event"] == "plugin_registered"]
    case.check(registered == REGISTRARS, f"plug-ins registered before the frame: {registered}")


def check_session(case, code, events):
    """What the probe did: font change, colorisation change, resize, refocus, close."""
    case.check(code == 0, f"exit code {code} after WM_CLOSE")
    sent_font = index_of(events, "probe_sending", message=WM_FONTCHANGE)
    if case.check(sent_font >= 0, "the probe found no window"):
        offered = index_of(events, "offered", sent_font, message=WM_FONTCHANGE)
        reload = index_of(events, "reload_fonts", sent_font)
        case.check(0 <= offered < reload, "WM_FONTCHANGE: not offered to the engine, then fonts")
    found = events[index_of(events, "probe_found")]
    resized = events[index_of(events, "probe_resized")]
    # Wine maps the probe's sizes by DPI on the way: only the change itself is certain.
    case.check(resized["client"] != found["client"], "the resize did not happen")
    case.check(resized["has_child"] and resized["child"] == resized["client"],
               f"child {resized['child']} is not the client area {resized['client']}")
    away = index_of(events, "probe_activated_other")
    if away >= 0:
        back = index_of(events, "probe_reactivated")
        case.check(events[back]["host_foreground"], "the host was not reactivated")
        case.check(index_of(events, "view_focus", away) in range(away, back),
                   "reactivation did not give the focus to the engine's view")
    closed = index_of(events, "probe_closed")
    destroyed = [i for i, e in enumerate(events) if e["event"] == "controller_destroyed"]
    case.check(len(destroyed) == 1 and destroyed[0] > closed,
               f"controller destroyed {len(destroyed)} time(s) after WM_CLOSE")


def check_theme(case, events, light_theme):
    calls = [(i, e) for i, e in enumerate(events) if e["event"] == "dwm_set_attribute"]
    colorised = index_of(events, "probe_sending", message=WM_DWMCOLORIZATIONCOLORCHANGED)
    if light_theme is None:
        case.check(not calls, f"no theme value, yet {len(calls)} DWM call(s)")
        return
    expected = 1 if light_theme == 0 else 0
    for _, call in calls:
        case.check((call["attribute"], call["size"], call["value"]) == (DWM_DARK_MODE, 4, expected),
                   f"DWM call {call}, expected attribute 20 = {expected} as 4 bytes")
    at_creation = [c for i, c in calls if not c["visible"]]
    after_change = [c for i, c in calls if i > colorised]
    case.check(len(at_creation) == 1, f"{len(at_creation)} theme call(s) at creation")
    case.check(len(after_change) == 1, f"{len(after_change)} theme call(s) after 0x0320")


def normal_runs(work, stage, tools, screenshots):
    table = [
        # name, DPI, AppsUseLightTheme (None: absent), expected outer rectangle
        ("dpi96_dark", 96, 0, rect(10, (1280, 720))),
        ("dpi120_light", 120, 1, rect(12, (1600, 900))),
        ("dpi144_no_theme", 144, None, rect(15, (1920, 1080))),
        ("dpi110_dpi_changed", 110, 0, rect(11, (1466, 825))),
    ]
    for name, dpi, light_theme, window in table:
        case = Case(name)
        set_registry(dpi, light_theme)
        requested = [300, 200, 1500, 1000]
        shot = os.path.join(work, f"{name}.bmp")
        extra = {"TROVALEZA_PROBE_SCREENSHOT": windows_path(shot)}
        if name.endswith("dpi_changed"):
            extra["TROVALEZA_STANDIN_DPI_CHANGE"] = ",".join(map(str, requested))
        started = time.monotonic()
        # Refocusing costs wine two seconds at shut-down: once is enough.
        probe = ["session", "refocus"] if name == table[0][0] else ["session"]
        code, stderr, events = run_host(work, stage, tools, name, probe, extra)
        print(f"{name}: exit {code} in {time.monotonic() - started:.1f} s")
        dpis = [e["dpi"] for e in events if e["event"] == "monitor_dpi"]
        case.check(dpis[:1] == [dpi], f"engine reported DPI {dpis}, expected {dpi}")
        check_start(case, events, window)
        check_session(case, code, events)
        check_theme(case, events, light_theme)
        if case.check(os.path.exists(shot), "no screenshot"):
            bmp_to_png(shot, os.path.join(screenshots, f"win32_host_{name}.png"))
        if "TROVALEZA_STANDIN_DPI_CHANGE" in extra:
            changed = index_of(events, "dpi_changed")
            case.check(changed >= 0 and events[changed]["window"] == requested,
                       f"after WM_DPICHANGED: {events[changed] if changed >= 0 else None}")
        if stderr.strip():
            print(stderr.strip())


def failing_starts(work, stage, tools):
    set_registry(96, 0)
    table = [
        # name, file removed from the program's folder, expected text on stderr
        ("no_app_library", os.path.join("data", "app.so"), FAILED_CONTROLLER),
        ("no_plugin_library", "trovaleza_printing.dll", "trovaleza_printing.dll"),
        ("no_engine_library", "trovaleza_engine.dll", "trovaleza_engine.dll"),
    ]
    for name, removed, message in table:
        case = Case(name)
        broken = os.path.join(work, f"stage_{name}")
        shutil.rmtree(broken, ignore_errors=True)
        shutil.copytree(stage, broken)
        os.remove(os.path.join(broken, removed))
        started = time.monotonic()
        code, stderr, events = run_host(work, broken, tools, name, ["watch", "2"])
        print(f"{name}: exit {code} in {time.monotonic() - started:.1f} s")
        case.check(code == 1, f"exit code {code}, expected 1")
        case.check(message in stderr, f"stderr {stderr.strip()!r} lacks {message!r}")
        watched = events[index_of(events, "probe_watch")]
        case.check(not watched["visible"], "a window became visible")
        case.check(index_of(events, "frame_after") < 0, "a frame showed the window")
        if removed != os.path.join("data", "app.so"):
            case.check(not watched["found"], "a window was created")
            case.check(index_of(events, "engine_create") < 0, "the engine was started")
        shutil.rmtree(broken, ignore_errors=True)


def unit_checks(work, tools):
    output = os.path.join(work, "host_unit_checks.txt")
    with open(output, "w") as f:
        result = wine(os.path.join(tools, "host_unit_checks.exe"), output=f, timeout=60)
    print(text_of(output).strip())
    if result.returncode != 0:
        failures.append(f"host_unit_checks: exit {result.returncode}")


def main(build, screenshots):
    stage = os.path.join(build, "stage")
    tools = os.path.join(build, "tools")
    work = os.path.join(build, "runs")
    os.makedirs(work, exist_ok=True)
    os.makedirs(screenshots, exist_ok=True)
    unit_checks(work, tools)
    normal_runs(work, stage, tools, screenshots)
    failing_starts(work, stage, tools)
    for failure in failures:
        print("FAIL", failure)
    print("wine checks:", "PASS" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
