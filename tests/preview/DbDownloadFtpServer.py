#!/usr/bin/env python3
"""Loopback FTP server for the database fetch tests.

start DIR  makes DIR/root with the served files, starts the server in the background on
           127.0.0.1 with a free port (written to DIR/port) and returns once it listens.
stop DIR   ends the server started for DIR.

The server accepts the account halvane / fetch-test and anonymous logins, serves DIR/root
read-only and ends by itself after 15 minutes, so a run that never stops it leaves nothing.
"""
import os
import random
import signal
import subprocess
import sys
import time

LIFETIME_S = 900


def make_files(root):
    os.makedirs(root, exist_ok=True)
    rng = random.Random(20240307)
    with open(os.path.join(root, "db.bin"), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(70000)))
    with open(os.path.join(root, "other.bin"), "wb") as f:
        f.write(b"the second database\r\n\x00\xff")


def serve(folder):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    root = os.path.join(folder, "root")
    authorizer = DummyAuthorizer()
    authorizer.add_user("halvane", "fetch-test", root, perm="elr")
    authorizer.add_anonymous(root)
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(server.address[1]))
    os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    deadline = time.time() + LIFETIME_S
    while time.time() < deadline:
        server.serve_forever(timeout=0.5, blocking=False)
    server.close_all()


def start(folder):
    stop(folder)
    os.makedirs(folder, exist_ok=True)
    for name in ("port", "pid"):
        try:
            os.remove(os.path.join(folder, name))
        except FileNotFoundError:
            pass
    make_files(os.path.join(folder, "root"))
    log = open(os.path.join(folder, "server.log"), "wb")
    child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", folder],
                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                             start_new_session=True)
    with open(os.path.join(folder, "pid"), "w") as f:
        f.write(str(child.pid))
    for _ in range(100):
        if os.path.exists(os.path.join(folder, "port")):
            print("ftp server on port", open(os.path.join(folder, "port")).read())
            return 0
        if child.poll() is not None:
            break
        time.sleep(0.1)
    print("ftp server did not start; see", os.path.join(folder, "server.log"))
    return 1


def stop(folder):
    try:
        pid = int(open(os.path.join(folder, "pid")).read())
    except (FileNotFoundError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(os.path.join(folder, "pid"))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        print(__doc__)
        sys.exit(2)
    if sys.argv[1] == "serve":
        serve(sys.argv[2])
        sys.exit(0)
    sys.exit(start(sys.argv[2]) if sys.argv[1] == "start" else stop(sys.argv[2]))
