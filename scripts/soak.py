#!/usr/bin/env python3
"""Plays the game headless against the reference backend for a while.

Starts `zorel backend` on free loopback ports and a headless client with the
control channel, places a chip in every round, and after every result
compares the balance on screen with the balance service. Ends with a summary
and a non-zero status on any drift, crash or suspicious log line.

usage: scripts/soak.py [--minutes M] [--binary build/default/zorel]
"""
import argparse
import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

# "WebSocket send exception" at the first join is expected: the join is
# emitted before the link is open, and the reopen that follows joins again.
SUSPICIOUS = ("Exception", "is absent", "Invalid", "Not enough", "closed for this round", "Bets could not")


def reader(stream, out):
    for line in stream:
        out.put(line.rstrip("\n"))
    out.put(None)


def balance_of(base, user):
    req = urllib.request.Request(base + "/auth/login", data=("userId=" + user).encode(),
                                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    with urllib.request.urlopen(req, timeout=10) as answer:
        return float(json.loads(answer.read())["result"]["currentBalance"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--binary", default="build/default/zorel")
    args = ap.parse_args()
    data = tempfile.mkdtemp(prefix="zorel-soak-")
    backend = subprocess.Popen([args.binary, "backend", "--game-port", "0", "--balance-port", "0",
                                "--account-port", "0", "--web-port", "0", "--data-dir", data + "/backend",
                                "--seed", "7", "--demo-player", "soak"],
                               stdout=subprocess.PIPE, text=True)
    listening = json.loads(backend.stdout.readline())["listening"]
    # The demo player's launch extras: its socket URL carries its credential.
    demo = listening["demo"]
    client = subprocess.Popen([args.binary, "client", "--headless", "--control", "--data-dir", data + "/client",
                               "--userId", demo["userId"], "--url", demo["url"], "--GameId", "4",
                               "--socketUrl", demo["socketUrl"],
                               "--account-host", listening["account"].split("//")[1],
                               "--balance-host", listening["balance"].split("//")[1],
                               "--web-host", listening["web"].split("//")[1], "--ca-file", listening["ca"]],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    lines = queue.Queue()
    threading.Thread(target=reader, args=(client.stdout, lines), daemon=True).start()

    def send(command):
        client.stdin.write(json.dumps(command) + "\n")
        client.stdin.flush()

    end = time.monotonic() + args.minutes * 60
    rounds = bets = checks = 0
    drift, suspicious = [], []
    last_count = None
    result_at = None
    next_state = time.monotonic()
    state = None
    while time.monotonic() < end and client.poll() is None:
        try:
            line = lines.get(timeout=0.2)
        except queue.Empty:
            line = ""
        if line is None:
            break
        if line.startswith('{"log"'):
            text = json.loads(line)["log"]
            if any(s in text for s in SUSPICIOUS):
                suspicious.append(text)
            if text.startswith("OnWinNo"):
                rounds += 1
                result_at = time.monotonic()
        elif line.startswith('{"state"'):
            state = json.loads(line)["state"]
        now = time.monotonic()
        if now >= next_state:
            send({"do": "state"})
            next_state = now + 1.0
        if state:
            objects = {o["name"]: o for o in state["objects"]}
            countdown = objects.get("countdownTxt", {})
            try:
                count = int(countdown.get("text", ""))
            except ValueError:
                count = None
            if countdown.get("active") and count is not None and count >= 5 and (last_count is None or count > last_count):
                send({"do": "press", "name": "BetValueSelect/10"})
                send({"do": "press", "name": "carrot"})
                bets += 1
            if countdown.get("active") and count is not None:
                last_count = count
            # The result sequence takes about 9.3 s; the balance is final after it.
            if result_at and now - result_at > 9.8:
                result_at = None
                shown = float(objects["balanceTxt"]["text"])
                actual = balance_of(listening["balance"], "soak")
                checks += 1
                if abs(shown - actual) > 1e-6:
                    drift.append((shown, actual))
            state = None
    crashed = client.poll() is not None
    if not crashed:
        send({"do": "quit"})
        client.wait(timeout=20)
    backend.terminate()
    backend.wait(timeout=20)
    print(json.dumps({"minutes": args.minutes, "rounds": rounds, "bets": bets, "balanceChecks": checks,
                      "drift": drift, "suspiciousLogLines": suspicious[:20], "clientExit": client.returncode,
                      "crashed": crashed}))
    ok = not crashed and not drift and not suspicious and client.returncode == 0 and rounds > 0
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
