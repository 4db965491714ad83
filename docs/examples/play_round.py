#!/usr/bin/python3
"""Plays one round through the control channel and checks the balance.

Starts a reference backend with short rounds, opens the headless client on
its demo player, puts a 100 chip on carrot, waits for the result and checks
that the balance on screen is the balance service's.

    docs/examples/play_round.py [ZOREL] [BETTING_SECONDS]
"""
import json, shutil, subprocess, sys, tempfile, time, urllib.parse, urllib.request

zorel = sys.argv[1] if len(sys.argv) > 1 else "build/default/zorel"
betting = sys.argv[2] if len(sys.argv) > 2 else "8"
data = tempfile.mkdtemp(prefix="zorel-round-")
ports = ["--game-port", "0", "--balance-port", "0", "--account-port", "0", "--web-port", "0"]
backend = subprocess.Popen([zorel, "backend", "--data-dir", data + "/backend", "--demo-player", "demo", *ports,
                            "--betting-seconds", betting, "--draw-seconds", "2", "--pause-seconds", "2"],
                           stdout=subprocess.PIPE, text=True)
demo = json.loads(backend.stdout.readline())["listening"]["demo"]   # the player's launch extras
client = subprocess.Popen([zorel, "client", "--headless", "--control", "--data-dir", data + "/client",
                           "--userId", demo["userId"], "--url", demo["url"], "--GameId", "4",
                           "--socketUrl", demo["socketUrl"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def send(command):
    client.stdin.write(json.dumps(command) + "\n")
    client.stdin.flush()


def objects():
    """The objects of the next state line by name (log, scene, toast and host lines are skipped)."""
    send({"do": "state"})
    for line in client.stdout:
        if line.startswith('{"error"'):
            sys.exit("the client refused a command: " + line)
        if line.startswith('{"state"'):
            return {o["name"]: o for o in json.loads(line)["state"]["objects"]}
    sys.exit("the client closed")


def text(objs, name):
    return objs.get(name, {}).get("text", "")


def wait_for(what, test, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        now = objects()
        if test(now):
            return now
        time.sleep(0.2)
    sys.exit("timed out waiting for " + what)


def server_balance():
    form = urllib.parse.urlencode({"userId": demo["userId"]}).encode()
    with urllib.request.urlopen(demo["url"] + "/auth/login", form, timeout=10) as answer:
        return str(json.load(answer)["result"]["currentBalance"])


try:
    # Betting is open, with a few seconds left: the client sends its chips in the last second.
    now = wait_for("an open table", lambda o: o.get("carrot", {}).get("touch")
                   and text(o, "countdownTxt").isdigit() and int(text(o, "countdownTxt")) >= 4)
    before = int(text(now, "balanceTxt"))
    send({"do": "press", "name": "BetValueSelect/100"})
    send({"do": "press", "name": "carrot"})
    wait_for("the chip on carrot", lambda o: text(o, "balanceTxt") == str(before - 100))
    wait_for("the result", lambda o: o.get("Win_Panel", {}).get("active"))
    after = text(wait_for("the server's balance on screen", lambda o: text(o, "balanceTxt") == server_balance(), 20),
                 "balanceTxt")
    print(f"balance before the round {before}, after it {after}, as the balance service says")
    send({"do": "quit"})
    sys.exit(client.wait(timeout=20))
finally:
    client.kill()
    backend.terminate()
    backend.wait(timeout=20)
    shutil.rmtree(data, ignore_errors=True)
