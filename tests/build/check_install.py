#!/usr/bin/env python3
"""Installs the build into a scratch prefix and runs the installed game and service from there.

  check_install.py CMAKE BUILD_DIR

The installed game must boot headless into the garage with a fresh data directory, and the
installed service must find its default configuration in ../share/tourney-server and answer.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request


def main(cmake, build):
    prefix = tempfile.mkdtemp(prefix="rally-install-")
    try:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        bindir = os.path.join(prefix, "bin")
        for exe in ("rallydrift", "tourney-server", "tourney-cli"):
            if not os.access(os.path.join(bindir, exe), os.X_OK):
                print(f"not installed: bin/{exe}")
                return 1

        data = os.path.join(prefix, "data")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("TOURNEY_ASSETS_DIR", None)
        game = subprocess.run([os.path.join(bindir, "rallydrift"), "--headless", "--frames", "400",
                               "--print-state", "--data-dir", data],
                              capture_output=True, text=True, timeout=120, env=env)
        if game.returncode != 0:
            print(f"installed game exited {game.returncode}:\n{game.stdout}\n{game.stderr}")
            return 1
        state = json.loads(game.stdout[game.stdout.index("{"):])
        if state.get("scene") != "garage":
            print(f"installed game is not in the garage after 400 frames: {state.get('scene')}")
            return 1

        server = subprocess.Popen([os.path.join(bindir, "tourney-server"), "--listen", "127.0.0.1:0",
                                   "--db", os.path.join(prefix, "tourney.db")],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        try:
            line, deadline = "", time.time() + 30
            while time.time() < deadline and "listening" not in line:
                line = server.stderr.readline()
                if not line and server.poll() is not None:
                    break
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+).*assets (\S+?)\)", line)
            if not m:
                print(f"installed service did not start: {line!r}")
                return 1
            expected = os.path.realpath(os.path.join(prefix, "share", "tourney-server"))
            if os.path.realpath(m.group(2)) != expected:
                print(f"installed service read its configuration from {m.group(2)}, not {expected}")
                return 1
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{m.group(1)}/healthcheck", timeout=10)
            except urllib.error.HTTPError as e:
                if e.code != 401:  # the health check wants a session; an answer is what counts here
                    raise
        finally:
            server.terminate()
            server.wait(timeout=30)
        print("installed game and service run from", prefix)
        return 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
