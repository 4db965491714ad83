#!/usr/bin/python3
"""Runs the examples of README.md against the real program, so the README
cannot drift from it.

    readme_test.py ZOREL SOURCE_DIR

- Every line of a ```json block is read. Command lines (`{"do":...}`) are
  fed, block by block, to a fresh `zorel client --headless --control`: on
  the game screen of a `zorel backend`'s demo player, or, after an
  `<!-- docs-test: lobby -->` comment, in the lobby of `zorel play --lobby`.
  A command is sent once the object it names is there and usable; any
  `{"error":...}` answer fails, unless the block shows that very answer on
  the next line. Output lines (`log`, `toast`, `host`, `scene`, `state`,
  `error`), the backend's `listening` line and the outbox's mail line are
  compared with what the program really wrote.
- Every `./run`, `zorel`, `build/...`, `cmake --preset` and script command
  line, in ```sh blocks and in inline code, is checked against the
  program: subcommands, flags against that subcommand's `--help`, presets,
  targets and scripts that exist; `--help` lines are run. Every flag of
  every subcommand is mentioned somewhere, and every file linked is there.
- Every ```python block is a file of docs/examples verbatim (and every such
  file is shown); each is run against its own short-round backend.

Processes listen on loopback only, every wait is bounded, and everything
started here is stopped by its own id.
"""
import json
import os
import queue
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ZOREL = os.path.abspath(sys.argv[1])
ROOT = os.path.abspath(sys.argv[2])
README = os.path.join(ROOT, "README.md")
# The client under the sanitizers starts slowly; a round of the shared
# backend lasts betting + draw + pause seconds.
ROUND = ["--betting-seconds", "8", "--draw-seconds", "2", "--pause-seconds", "2"]
START_SECONDS = 60
READY_SECONDS = 45
OUTPUT_KINDS = {"log", "toast", "host", "scene", "state", "error"}
MAIL_KEYS = {"to", "subject", "otp", "text"}

failures = []
started = []
scratch = tempfile.mkdtemp(prefix="zorel-readme-")


def fail(where, message):
    failures.append(f"{where}: {message}")
    print(f"FAIL {where}: {message}", flush=True)


def stop_everything():
    for proc in started:
        if proc.poll() is None:
            try:
                if getattr(proc, "own_group", False):
                    os.killpg(proc.pid, signal.SIGKILL)
                else:
                    proc.kill()
            except ProcessLookupError:
                pass
            proc.wait()


def watchdog():
    print("FAIL: the documentation test ran out of time", flush=True)
    stop_everything()
    shutil.rmtree(scratch, ignore_errors=True)
    os._exit(1)


# ---- the README's pieces ---------------------------------------------------------------------------

class Block:
    def __init__(self, lang, start, lines, marker):
        self.lang, self.start, self.lines, self.marker = lang, start, lines, marker

    def where(self, offset=0):
        return f"README.md:{self.start + 1 + offset}"


def read_readme():
    """The fenced blocks (with the docs-test marker right above each) and the
    prose outside them."""
    blocks, prose = [], []
    lines = open(README, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        fence = re.match(r"^( *)```\s*([A-Za-z0-9_+-]*)", lines[i])
        if not fence:
            prose.append((i, lines[i]))
            i += 1
            continue
        marker = None
        k = len(prose) - 1
        while k >= 0 and not prose[k][1].strip():
            k -= 1
        if k >= 0:
            m = re.match(r"^<!--\s*docs-test:\s*(\S+)\s*-->$", prose[k][1].strip())
            marker = m.group(1) if m else None
        body = []
        j = i + 1
        indent = fence.group(1)
        # A block inside a list item is indented as the item's text is.
        while j < len(lines) and not lines[j].strip().startswith("```"):
            line = lines[j]
            body.append(line[len(indent):] if line.startswith(indent) else line)
            j += 1
        if j == len(lines):
            fail(f"README.md:{i + 1}", "a fenced block is never closed")
        blocks.append(Block(fence.group(2).lower(), i, body, marker))
        i = j + 1
    return blocks, prose


def json_lines(block):
    out = []
    for offset, line in enumerate(block.lines, 1):
        if not line.strip():
            continue
        try:
            out.append((offset, json.loads(line)))
        except ValueError as e:
            fail(block.where(offset), f"not a JSON line: {e}: {line}")
    return out


def kind_of(value):
    if isinstance(value, dict) and isinstance(value.get("do"), str):
        return "command"
    if isinstance(value, dict) and len(value) == 1 and next(iter(value)) in OUTPUT_KINDS | {"listening"}:
        return next(iter(value))
    if isinstance(value, dict) and set(value) == MAIL_KEYS:
        return "mail"
    return None


# ---- processes ----------------------------------------------------------------------------------------

class Lines:
    """A child's stdout as a queue of lines, read on a thread."""

    def __init__(self, proc):
        self.proc, self.queue, self.seen = proc, queue.Queue(), []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def next(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            return ""
        try:
            line = self.queue.get(timeout=left)
        except queue.Empty:
            return ""
        if line is None:
            self.queue.put(None)
            return None
        self.seen.append(line)
        return line

    def tail(self, n=25):
        return "\n".join(self.seen[-n:])


def spawn(args, **kwargs):
    proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, **kwargs)
    started.append(proc)
    return proc


class Backend:
    def __init__(self):
        data = tempfile.mkdtemp(dir=scratch)
        ports = ["--game-port", "0", "--balance-port", "0", "--account-port", "0", "--web-port", "0"]
        self.proc = spawn([ZOREL, "backend", "--data-dir", data, "--demo-player", "demo", "--seed", "7"] + ports + ROUND,
                          stderr=subprocess.DEVNULL)
        self.lines = Lines(self.proc)
        line = self.lines.next(time.monotonic() + START_SECONDS)
        self.listening = json.loads(line)["listening"] if line and line.startswith('{"listening"') else None

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return self.proc.wait()


class Client:
    def __init__(self, args):
        self.errlog = open(os.path.join(tempfile.mkdtemp(dir=scratch), "stderr"), "w+")
        self.proc = spawn(args, stderr=self.errlog)
        self.lines = Lines(self.proc)

    def send(self, command):
        try:
            self.proc.stdin.write(json.dumps(command) + "\n")
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False

    def wait_line(self, test, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.lines.next(deadline)
            if line is None or line == "":
                return line
            if test(line):
                return line

    def exchange(self, command, seconds=20):
        """Sends a command and then asks for the state: answers the lines in
        between and the state (None when the client has gone)."""
        if not self.send(command) or (command.get("do") != "state" and not self.send({"do": "state"})):
            return [], None
        between = []
        deadline = time.monotonic() + seconds
        while True:
            line = self.lines.next(deadline)
            if not line:
                return between, None
            if line.startswith('{"state"'):
                return between, json.loads(line)["state"]
            between.append(line)

    def finish(self, seconds=30):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            status = self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = "none (killed after %d s)" % seconds
        self.errlog.seek(0)
        return status, self.errlog.read()[-3000:]


def objects_by_name(state):
    return {o["name"]: o for o in state.get("objects", [])}


def usable(state, name):
    o = objects_by_name(state).get(name)
    return bool(o) and o.get("active") and o.get("interactable", True) and o.get("touch", True)


# ---- command blocks -----------------------------------------------------------------------------------

class Seen:
    """What the real program wrote, for the output examples."""

    def __init__(self):
        self.lock = threading.Lock()
        self.lines, self.objects, self.object_keys, self.prefs = [], set(), set(), {}
        self.state_keys, self.mail = set(), []

    def add(self, lines, states):
        with self.lock:
            self.lines += lines
            for s in states:
                self.state_keys |= set(s)
                for o in s.get("objects", []):
                    self.objects.add(o["name"])
                    self.object_keys |= set(o)
                for key, entry in s.get("prefs", {}).items():
                    self.prefs[key] = entry.get("type")


seen = Seen()


def client_args(context, backend, data):
    if context == "lobby":
        return [ZOREL, "play", "--lobby", "--headless", "--control", "--data-dir", data] + ROUND
    demo = backend.listening["demo"]
    return [ZOREL, "client", "--headless", "--control", "--data-dir", data, "--userId", demo["userId"],
            "--url", demo["url"], "--GameId", "4", "--socketUrl", demo["socketUrl"]]


def run_command_block(block, entries, backend):
    context = block.marker or "game"
    if context not in ("game", "lobby"):
        fail(block.where(), f"unknown docs-test context {context!r}")
        return
    data = tempfile.mkdtemp(dir=scratch)
    client = Client(client_args(context, backend, data))
    scene = 3 if context == "lobby" else 1
    want = '{"scene":{"index":%d,' % scene
    if not client.wait_line(lambda line: line.startswith(want), START_SECONDS):
        fail(block.where(), f"the client never reached scene {scene}\n{client.lines.tail()}")
        client.finish(5)
        return
    states, closed = [], False
    for n, (offset, value) in enumerate(entries):
        if kind_of(value) != "command":
            continue
        where = block.where(offset)
        if closed:
            fail(where, "a command after the client has closed")
            break
        expected = []
        for _, after in entries[n + 1:]:
            if kind_of(after) == "command":
                break
            expected.append(after)
        name = value.get("name")
        want_errors = [e["error"] for e in expected if kind_of(e) == "error"]
        # A command shown with its error is sent as it is; any other waits
        # for its object, as a person waits for the button to appear.
        if value.get("do") in ("press", "type") and isinstance(name, str) and not want_errors:
            deadline = time.monotonic() + READY_SECONDS
            ready = False
            while time.monotonic() < deadline:
                _, state = client.exchange({"do": "state"})
                if state is None:
                    break
                if usable(state, name):
                    ready = True
                    break
                time.sleep(0.2)
            if not ready:
                fail(where, f"{name!r} never became usable for {json.dumps(value)}\n{client.lines.tail()}")
                break
        if value.get("do") == "quit":
            client.send(value)
            status, err = client.finish()
            if status != 0:
                fail(where, f"quit ended the client with status {status}\n{err}")
            closed = True
            continue
        between, state = client.exchange(value)
        errors = [json.loads(line)["error"] for line in between if line.startswith('{"error"')]
        if state is None:
            if client.proc.poll() is None:
                fail(where, f"no answer to {json.dumps(value)}\n{client.lines.tail()}")
                break
            closed = True
        else:
            states.append(state)
        if errors != want_errors:
            fail(where, f"{json.dumps(value)} answered errors {errors}, the README shows {want_errors}")
        for e in expected:
            kind = kind_of(e)
            if kind == "state":
                check_state_example(where, e["state"], [state] if state else [])
            elif kind not in (None, "error") and not any(line.startswith('{"%s"' % kind) for line in between):
                # A scene, toast, log or host line may come a little later.
                if not client.wait_line(lambda line: line.startswith('{"%s"' % kind), 20):
                    fail(where, f"no {kind} line after {json.dumps(value)}")
    if not closed:
        status, err = client.finish()
        if status != 0:
            fail(block.where(), f"the client ended with status {status}\n{err}")
    seen.add(client.lines.seen, states)
    outbox = os.path.join(data, "backend", "outbox.jsonl")
    if os.path.exists(outbox):
        with seen.lock:
            seen.mail += [json.loads(line) for line in open(outbox) if line.strip()]


# ---- output examples ----------------------------------------------------------------------------------

def check_state_example(where, example, states):
    if not states:
        fail(where, "no state answer to compare the example with")
        return
    real = states[-1]
    if set(example) != set(real):
        fail(where, f"a state has members {sorted(real)}, the example {sorted(example)}")
    check_state_members(where, example)


def check_state_members(where, example):
    for o in example.get("objects", []):
        extra = set(o) - seen.object_keys
        if extra:
            fail(where, f"object members {sorted(extra)} never appear in a state")
        if o.get("name") not in seen.objects:
            fail(where, f"no object {o.get('name')!r} in any state the examples produced")
    for key, entry in example.get("prefs", {}).items():
        if seen.prefs.get(key) != entry.get("type"):
            fail(where, f"preference {key!r} of type {entry.get('type')!r} never appears as such")


def check_output_example(where, kind, value, backend):
    inner = value.get(kind) if kind != "mail" else value
    if kind in ("log", "toast", "error"):
        if not isinstance(inner, str):
            fail(where, f"a {kind} line carries a string")
    elif kind == "host":
        if not (isinstance(inner, dict) and isinstance(inner.get("call"), str) and isinstance(inner.get("args"), list)):
            fail(where, 'a host line is {"host":{"call":NAME,"args":[...]}}')
    elif kind == "scene":
        line = json.dumps(value, separators=(",", ":"))
        if line not in seen.lines:
            fail(where, f"the client never wrote {line}")
    elif kind == "state":
        if set(inner) != seen.state_keys:
            fail(where, f"a state has members {sorted(seen.state_keys)}, the example {sorted(inner)}")
        check_state_members(where, inner)
    elif kind == "listening":
        real = backend.listening
        if set(inner) != set(real) or set(inner.get("demo", {})) != set(real.get("demo", {})):
            fail(where, f"the listening line has {sorted(real)} (demo {sorted(real['demo'])}), "
                        f"the example {sorted(inner)} (demo {sorted(inner.get('demo', {}))})")
    elif kind == "mail":
        if not seen.mail:
            fail(where, "no mail in any outbox: the lobby example should sign up")
        elif any(set(m) != MAIL_KEYS for m in seen.mail):
            fail(where, f"an outbox line has {sorted(seen.mail[0])}")


# ---- command lines -----------------------------------------------------------------------------------

help_cache = {}


def help_flags(sub):
    if sub not in help_cache:
        args = [ZOREL] + ([sub] if sub else []) + ["--help"]
        out = subprocess.run(args, capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            fail("zorel", f"{' '.join(args[1:])} exited with {out.returncode}")
        help_cache[sub] = set(re.findall(r"(?<![\w-])--[A-Za-z][\w-]*", out.stdout))
    return help_cache[sub]


def run_subcommands():
    text = open(os.path.join(ROOT, "run")).read()
    subs = set()
    for pattern in re.findall(r"^\s+([\w|-]+)\)", text, re.M):
        subs |= set(pattern.split("|"))
    return subs


def presets():
    data = json.load(open(os.path.join(ROOT, "CMakePresets.json")))
    return {p["name"] for p in data.get("configurePresets", [])}


def segments(text):
    try:
        tokens = shlex.split(text, comments=True)
    except ValueError as e:
        return None, str(e)
    out, current = [], []
    for token in tokens:
        if token in ("&&", "||", "|", ";"):
            out.append(current)
            current = []
        else:
            current.append(token)
    out.append(current)
    return [s for s in out if s], None


def known_target(name):
    for folder in ("bench", "fuzz"):
        if os.path.exists(os.path.join(ROOT, folder, name + ".cpp")):
            return True
    return name == "zorel" or name.endswith("_tests")


def check_flags(where, sub, args):
    flags = help_flags(sub)
    for arg in args:
        if arg.startswith("--") and arg.split("=", 1)[0] not in flags:
            fail(where, f"zorel {sub}: no flag {arg.split('=', 1)[0]}")


def check_command(where, tokens, run_it):
    program, args = tokens[0], tokens[1:]
    while program in ("env", "sudo") or re.match(r"^[A-Z_]+=", program):
        if not args:
            return
        program, args = args[0], args[1:]
    if program == "./run":
        sub = args[0] if args else "help"
        for alternative in sub.split("|"):
            if alternative not in run_subcommands():
                fail(where, f"./run has no command {alternative!r}")
            elif alternative in ("play", "client", "backend"):
                check_flags(where, alternative, args[1:])
                if run_it and args[-1:] == ["--help"]:
                    run_help(where, [alternative, "--help"])
            elif alternative == "build" and len(args) > 1 and args[1] not in presets():
                fail(where, f"no build preset {args[1]!r}")
        return
    if program == "zorel" or program.endswith("/zorel"):
        if program.startswith("build/") and program.split("/")[1] not in presets():
            fail(where, f"no build preset {program.split('/')[1]!r}")
        sub = args[0] if args and not args[0].startswith("-") else ""
        if sub and sub not in ("play", "client", "backend"):
            fail(where, f"zorel has no command {sub!r}")
            return
        check_flags(where, sub, args[1:] if sub else args)
        if run_it and args[-1:] in (["--help"], ["--help-all"]):
            run_help(where, args)
        return
    if program == "cmake" and "--preset" in args:
        i = args.index("--preset")
        if i + 1 >= len(args) or args[i + 1] not in presets():
            fail(where, f"no configure preset in {' '.join(tokens)}")
        return
    if program.startswith("build/"):
        parts = program.split("/")
        if len(parts) != 3 or parts[1] not in presets() or not known_target(parts[2]):
            fail(where, f"{program} is no program of the build")
        return
    if program.startswith(("scripts/", "docs/", "tests/")):
        path = os.path.join(ROOT, program)
        if not os.path.isfile(path):
            fail(where, f"no file {program}")
            return
        source = open(path, encoding="utf-8", errors="replace").read()
        for arg in args:
            if arg.startswith("--") and arg.split("=", 1)[0] not in source:
                fail(where, f"{program} takes no {arg}")


def run_help(where, args):
    out = subprocess.run([ZOREL] + args, capture_output=True, text=True, timeout=60)
    if out.returncode != 0 or "--" not in out.stdout:
        fail(where, f"zorel {' '.join(args)} exited with {out.returncode}")


def check_command_lines(blocks, prose):
    for block in blocks:
        if block.lang not in ("sh", "bash", "console", "shell"):
            continue
        joined, first = "", None
        for offset, line in enumerate(block.lines, 1):
            first = first or offset
            joined += line
            if line.endswith("\\"):
                joined = joined[:-1] + " "
                continue
            if joined.strip():
                parts, error = segments(joined)
                if error:
                    fail(block.where(first), f"cannot read the command line: {error}")
                for tokens in parts or []:
                    check_command(block.where(first), tokens, True)
            joined, first = "", None
    for number, line in prose:
        for span in re.findall(r"`([^`]+)`", line):
            # A message the program prints ("zorel backend: cannot ...") is no command.
            if re.match(r"^\S+( \S+)?:", span):
                continue
            if re.match(r"^(\./run|zorel|build/\S+/zorel)(\s|$)", span) or re.match(r"^(scripts|docs)/\S+\.(py|sh)\s", span):
                parts, _ = segments(span)
                for tokens in parts or []:
                    check_command(f"README.md:{number + 1}", tokens, False)


def check_links():
    """Every picture and file the README links to is in the repository."""
    text = open(README, encoding="utf-8").read()
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
        if "://" not in target and not os.path.exists(os.path.join(ROOT, target)):
            fail("README.md", f"links to {target}, which is not there")


def check_every_flag_documented():
    text = open(README, encoding="utf-8").read()
    mentioned = set(re.findall(r"(?<![\w-])--[A-Za-z][\w-]*", text))
    for sub in ("client", "backend", "play"):
        for flag in sorted(help_flags(sub) - mentioned - {"--help", "--help-all"}):
            fail("README.md", f"zorel {sub} {flag} is not documented")


# ---- the example scripts --------------------------------------------------------------------------------

def check_examples(blocks):
    folder = os.path.join(ROOT, "docs", "examples")
    files = {name: open(os.path.join(folder, name), encoding="utf-8").read()
             for name in sorted(os.listdir(folder))} if os.path.isdir(folder) else {}
    shown = {}
    for block in blocks:
        if block.lang != "python":
            continue
        body = "\n".join(block.lines) + "\n"
        match = [name for name, text in files.items() if text == body]
        if not match:
            fail(block.where(), "this python block is no file of docs/examples, verbatim")
        for name in match:
            shown[name] = block
    for name in files:
        if name not in shown:
            fail("docs/examples/" + name, "not shown in README.md")
    return [os.path.join(folder, name) for name in shown]


def run_example(path):
    where = os.path.relpath(path, ROOT)
    proc = subprocess.Popen(["/usr/bin/python3", path, ZOREL, "6"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, start_new_session=True, cwd=scratch)
    proc.own_group = True
    started.append(proc)
    try:
        out, _ = proc.communicate(timeout=150)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        fail(where, "did not finish in 150 s\n" + out[-3000:])
        return
    if proc.returncode != 0:
        fail(where, f"exited with {proc.returncode}\n" + out[-3000:])
    else:
        said = [line for line in out.splitlines() if line.startswith("balance")]
        print(f"ok {where}: {said[-1] if said else ''}", flush=True)


# ---- main ---------------------------------------------------------------------------------------------

def main():
    timer = threading.Timer(270, watchdog)
    timer.daemon = True
    timer.start()
    blocks, prose = read_readme()

    backend = Backend()
    if not backend.listening or "demo" not in backend.listening:
        fail("zorel backend", "no listening line with a demo object")
        return

    command_blocks, outputs = [], []
    for block in blocks:
        if block.lang not in ("json", "jsonl"):
            continue
        entries = json_lines(block)
        for offset, value in entries:
            if kind_of(value) is None:
                fail(block.where(offset), f"neither a command nor a line the program writes: {json.dumps(value)}")
        if any(kind_of(v) == "command" for _, v in entries):
            command_blocks.append((block, entries))
        else:
            outputs += [(block.where(offset), kind_of(v), v) for offset, v in entries if kind_of(v)]
    if not command_blocks:
        fail("README.md", "no control channel examples")

    examples = check_examples(blocks)
    threads = [threading.Thread(target=run_example, args=(path,)) for path in examples]
    # The lobby runs its own backend: it goes beside the game screen's blocks.
    lobby = [b for b in command_blocks if b[0].marker == "lobby"]
    game = [b for b in command_blocks if b[0].marker != "lobby"]
    def run_lobby():
        for block, entries in lobby:
            run_command_block(block, entries, backend)
            print(f"ok {block.where()}: {len(entries)} lines in the lobby", flush=True)

    threads.append(threading.Thread(target=run_lobby))
    for t in threads:
        t.start()
    for block, entries in game:
        run_command_block(block, entries, backend)
        print(f"ok {block.where()}: {len(entries)} lines", flush=True)
    check_command_lines(blocks, prose)
    check_every_flag_documented()
    check_links()
    for t in threads:
        t.join()
    for where, kind, value in outputs:
        check_output_example(where, kind, value, backend)
    status = backend.stop()
    if status != 0:
        fail("zorel backend", f"ended with status {status} on SIGTERM")


if __name__ == "__main__":
    try:
        main()
    finally:
        stop_everything()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} README example(s) disagree with the program", flush=True)
        sys.exit(1)
    print("every README example agrees with the program", flush=True)
