#!/usr/bin/python3
"""Makes the pictures in docs/ (betting.png, result.png, leaderboard.png; the
lobby's signin.png, signup.png, otp.png, home.png and one lobby-<panel>.png
per panel; the player tools' statistics.png, my_rounds.png, draw_check.png
and keys.png) from the real program: the window front end on a private Xvfb
screen, driven through the control channel, the window grabbed from the X
server. Needs Xvfb and Pillow with X support (Debian's python3-pil, hence
Debian's own python3), both in scripts/debian-packages.txt.

    scripts/screenshots.py [ZOREL_BINARY] [OUTPUT_DIR] [game|lobby|tools]

The binary defaults to build/default/zorel (built with the window front
end), the folder to docs/. Every wait is bounded; a step that does not come
in time fails the script with the client's last lines.
"""
import ctypes
import ctypes.util
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from PIL import ImageGrab
except ImportError:
    sys.exit("screenshots: Pillow is missing (Debian package python3-pil; run with /usr/bin/python3)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ZOREL = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/zorel")
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs")
# The window fits nine tenths of the screen's height in portrait: a screen
# 1067 pixels high gives a 540 x 960 window, half the 1080 x 1920 reference,
# so the program itself draws the pictures at their final size.
SCREEN = "600x1067x24"
# The client counts each round down from the length the server announces
# and sends the chips in its last second; betting keeps its usual 30
# seconds here, and the rest of the round is short.
ROUND = ["--betting-seconds", "30", "--draw-seconds", "6", "--pause-seconds", "8", "--seed", "7"]
# The player tools need several rounds behind them: short ones.
TOOLS_ROUND = ["--betting-seconds", "8", "--draw-seconds", "2", "--pause-seconds", "2", "--seed", "11"]


# ---- X screen and grabbing ------------------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormaps", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


def load_x11():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    lib.XGetImage.restype = ctypes.POINTER(XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def window_rect(lib, dpy):
    """The largest mapped top-level window: with no window manager on the
    screen that is the client's own window, at its place on the root."""
    root = lib.XDefaultRootWindow(dpy)
    r, p, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not lib.XQueryTree(dpy, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children), ctypes.byref(count)):
        return None
    best = None
    for i in range(count.value):
        attrs = XWindowAttributes()
        if not lib.XGetWindowAttributes(dpy, children[i], ctypes.byref(attrs)):
            continue
        if attrs.map_state != 2:  # IsViewable
            continue
        area = attrs.width * attrs.height
        if best is None or area > best[0]:
            best = (area, attrs.x, attrs.y, attrs.width, attrs.height)
    if children:
        lib.XFree(children)
    return best[1:] if best else None


def grab(display):
    """The client's window as the X server shows it now."""
    lib = load_x11()
    dpy = lib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        rect = window_rect(lib, dpy)
    finally:
        lib.XCloseDisplay(dpy)
    if not rect:
        raise RuntimeError("no window on the screen")
    x, y, w, h = rect
    return ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=display).convert("RGB")


def start_xvfb():
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        piece = os.read(read, 16)
        if not piece:
            break
        number += piece
    os.close(read)
    if not number.strip():
        proc.terminate()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


# ---- the client through its control channel --------------------------------------------------------

class Client:
    def __init__(self, display, data_dir, extra, rounds=ROUND):
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("WAYLAND_DISPLAY", None)
        args = [ZOREL, "play", "--control", "--data-dir", data_dir] + rounds + extra
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.tail = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, command):
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()

    def next_line(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            return ""
        try:
            line = self.lines.get(timeout=left)
        except queue.Empty:
            return ""
        if line is None:
            raise RuntimeError("the client exited\n" + "\n".join(self.tail[-30:]))
        self.tail = (self.tail + [line])[-60:]
        return line

    def state(self, seconds=5):
        self.send({"do": "state"})
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            line = self.next_line(deadline)
            if line.startswith('{"state"'):
                return State(json.loads(line)["state"])
        raise RuntimeError("no state answer\n" + "\n".join(self.tail[-30:]))

    def wait_for(self, what, test, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            s = self.state()
            if test(s):
                return s
            time.sleep(0.2)
        raise RuntimeError("timed out waiting for " + what + "\n" + "\n".join(self.tail[-30:]))

    def settle(self, frames=20):
        """Lets the window draw and show a few more frames (animations of a
        panel that has just opened run on)."""
        start = self.state().frame
        self.wait_for("frames", lambda s: s.frame >= start + frames, 10)
        time.sleep(0.3)

    def quit(self):
        try:
            self.send({"do": "quit"})
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class State:
    def __init__(self, raw):
        self.raw = raw
        self.frame = raw.get("frame", 0)
        self.scene = raw.get("scene", {})
        self.objects = {}
        for o in raw.get("objects", []):
            self.objects.setdefault(o.get("name"), o)

    def active(self, name):
        return bool(self.objects.get(name, {}).get("active"))

    def touch(self, name):
        return bool(self.objects.get(name, {}).get("touch"))

    def text(self, name):
        return self.objects.get(name, {}).get("text", "")

    def pref(self, key):
        return self.raw.get("prefs", {}).get(key, {}).get("value")


def shoot(display, name):
    picture = grab(display)
    path = os.path.join(OUT, name)
    picture.save(path, optimize=True)
    print("screenshots: %s %dx%d %d KB" % (name, picture.width, picture.height, os.path.getsize(path) // 1024))


def game_pictures(display, data_dir):
    client = Client(display, data_dir, [])
    try:
        # The client joins in the middle of a round; the pictures are of the
        # next one, whose countdown runs from its start.
        client.wait_for("the game screen", lambda s: s.scene.get("index") == 1, 60)
        client.wait_for("a round start", lambda s: s.active("countdownTxt") and s.touch("carrot")
                        and s.text("balanceTxt") not in ("", "0"), 120)
        # A few chips on the table, as a player would put them.
        for chip, spot in (("100", "carrot"), ("100", "carrot"), ("1000", "pizza"), ("50", "tomato"),
                           ("10", "chicken"), ("100", "roll"), ("50", "hotdog")):
            client.send({"do": "press", "name": "BetValueSelect/" + chip})
            client.send({"do": "press", "name": spot})
        client.settle()
        shoot(display, "betting.png")
        # The banner of time-up shows for about two seconds.
        client.wait_for("the betting-closed banner", lambda s: s.active("roundBanner")
                        and s.text("roundBannerText") == "Betting closed", 40)
        shoot(display, "betting-closed.png")
        client.wait_for("the result", lambda s: s.active("Win_Panel"), 60)
        # The panel comes in once the needle has reached the drawn item.
        time.sleep(2.2)
        client.settle()
        shoot(display, "result.png")
        client.send({"do": "press", "name": "OpenLeaderBoard"})
        client.wait_for("the leaderboard", lambda s: s.active("LeaderBoardScreen") and not s.active("Loadingbg")
                        and s.text("selfName") != "" and s.text("thisWeekPrize") != "", 20)
        client.settle()
        shoot(display, "leaderboard.png")
    finally:
        client.quit()


# Each lobby panel: the button on home that opens it, the object that shows
# when it is open, and the picture's name.
LOBBY_PANELS = [
    ("ShowProfileUI", "ProfilePanel", "lobby-profile.png"),
    ("ShowShopUI", "ShopPanel", "lobby-shop.png"),
    ("ShowSafeUI", "SafeScript.SafePanel", "lobby-safe.png"),
    ("ShowWithDrawUI", "WithDrawPanel", "lobby-withdraw.png"),
    ("ShowRankUI", "RankPanel", "lobby-rank.png"),
    ("ShowReferAndEarnUI", "ReferAndEarnPanel", "lobby-refer.png"),
    ("DiamondOffer.ShowDiamondUI", "DiamondOffer.SafePanel", "lobby-offers.png"),
    ("DiamondScript.ShowDiamondUI", "DiamondScript.SafePanel", "lobby-diamonds.png"),
    ("ShowMailUI", "MailPanel", "lobby-mail.png"),
    ("ShowNoticeUI", "NoticePanel", "lobby-news.png"),
    ("ShowSupportUI", "SupportPanel", "lobby-help.png"),
    ("ShowRulesUI", "RulesPanel", "lobby-rules.png"),
    ("ShowSettingUI", "SettingPanel", "lobby-settings.png"),
    ("AgentScript.ShowDiamondUI", "AgentScript.SafePanel", "lobby-agent.png"),
]


def lobby_pictures(display, data_dir):
    client = Client(display, data_dir, ["--lobby"])
    try:
        client.wait_for("the sign-in panel", lambda s: s.scene.get("name") == "MainScene"
                        and s.active("LoginPanel") and s.active("PlayGuestBtn"), 60)
        client.settle()
        shoot(display, "signin.png")
        # A new player's sign-up, up to the code step that says where the
        # code went.
        client.send({"do": "press", "name": "ShowRegisterUI"})
        client.wait_for("the sign-up form", lambda s: s.active("RegisterPanel"), 10)
        for field, text in (("UserName", "Asha"), ("RegisterScript.EmailId", "asha.verma.plays@example.com"),
                            ("MobileNo", "9876543210"), ("RegisterScript.Password", "secret-77"),
                            ("RegisterScript.ReEnterPassword", "secret-77")):
            client.send({"do": "type", "name": field, "text": text})
        client.settle()
        shoot(display, "signup.png")
        client.send({"do": "press", "name": "RegisterBtn_New"})
        client.wait_for("the code step", lambda s: s.active("Otp_Verify") and s.text("OtpMessage") != "", 20)
        client.settle()
        shoot(display, "otp.png")
        client.send({"do": "key", "key": "back"})
        client.wait_for("the form again", lambda s: not s.active("Otp_Verify"), 10)
        client.send({"do": "key", "key": "back"})
        client.wait_for("the sign-in panel again", lambda s: not s.active("RegisterPanel"), 10)
        # Signed in as a guest the home screen shows with its wallet.
        client.send({"do": "press", "name": "PlayGuestBtn"})
        client.wait_for("the home screen", lambda s: not s.active("LoginPanel")
                        and s.text("Balance") not in ("", "0"), 30)
        client.settle(60)
        shoot(display, "home.png")
        for opener, panel, picture in LOBBY_PANELS:
            client.send({"do": "press", "name": opener})
            client.wait_for(panel, lambda s, panel=panel: s.active(panel), 10)
            client.settle(40)
            shoot(display, picture)
            # Back closes the topmost panel, as a player would leave it.
            client.send({"do": "key", "key": "back"})
            client.wait_for(panel + " to close", lambda s, panel=panel: not s.active(panel), 10)
        client.send({"do": "key", "key": "back"})
        client.wait_for("the quit question", lambda s: s.active("QuitPanel"), 10)
        client.settle()
        shoot(display, "lobby-quit.png")
    finally:
        client.quit()


def seconds_left(s):
    try:
        return int(s.text("countdownTxt"))
    except ValueError:
        return 0


def tools_pictures(display, data_dir):
    client = Client(display, data_dir, [], rounds=TOOLS_ROUND)
    # Rounds with and without bets, enough to fill the panels.
    layouts = [[("100", "carrot"), ("100", "papaya"), ("100", "Cabbage"), ("100", "tomato")], [],
               [("1000", "tomato"), ("10", "chicken"), ("100", "roll")], [],
               [("50", "hotdog"), ("100", "Cabbage"), ("100", "Cabbage"), ("100", "carrot")], [],
               [("50", s) for s in ("carrot", "papaya", "Cabbage", "tomato", "roll", "hotdog", "pizza", "chicken")], [],
               [("1000", "carrot"), ("100", "pizza")], []]
    try:
        client.wait_for("the game screen", lambda s: s.scene.get("index") == 1, 60)
        for layout in layouts:
            # Between a result and the next round start the spots are off.
            opened = client.wait_for("a round to bet in", lambda s: s.touch("carrot") and seconds_left(s) >= 4, 60)
            joined = opened.pref("RoundNumber")
            for chip, spot in layout:
                client.send({"do": "press", "name": "BetValueSelect/" + chip})
                client.send({"do": "press", "name": spot})
            client.wait_for("the result", lambda s: s.pref("RoundNumber") == joined + 1, 40)
        client.wait_for("the result panel to close", lambda s: not s.active("Win_Panel"), 30)
        for opener, panel, picture, extra in (("OpenStatistics", "StatisticsPanel", "statistics.png", "ShowWindow/10"),
                                              ("OpenMyRounds", "MyRoundsPanel", "my_rounds.png", None),
                                              ("OpenDrawCheck", "DrawCheckPanel", "draw_check.png", None),
                                              ("OpenHelp", "HelpPanel", "keys.png", None)):
            client.send({"do": "press", "name": opener})
            client.wait_for(panel, lambda s: s.active(panel), 10)
            if extra:
                client.send({"do": "press", "name": extra})
            client.settle()
            shoot(display, picture)
            client.send({"do": "press", "name": "Close" + opener[len("Open"):]})
            client.wait_for(panel + " to close", lambda s: not s.active(panel), 10)
    finally:
        client.quit()


def main():
    if not os.access(ZOREL, os.X_OK):
        print("screenshots: no program at %s (build it first)" % ZOREL, file=sys.stderr)
        return 1
    if not shutil.which("Xvfb"):
        print("screenshots: Xvfb is missing", file=sys.stderr)
        return 1
    os.makedirs(OUT, exist_ok=True)
    xvfb, display = start_xvfb()
    data_dir = tempfile.mkdtemp(prefix="zorel-shots-")
    try:
        which = sys.argv[3] if len(sys.argv) > 3 else "all"
        if which in ("all", "game"):
            game_pictures(display, data_dir)
        if which in ("all", "lobby"):
            lobby_pictures(display, data_dir)
        if which in ("all", "tools"):
            tools_dir = os.path.join(data_dir, "tools")
            os.makedirs(tools_dir)
            tools_pictures(display, tools_dir)
    except RuntimeError as error:
        print("screenshots: %s" % error, file=sys.stderr)
        return 1
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(data_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
