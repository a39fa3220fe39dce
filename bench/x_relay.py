#!/usr/bin/env python3
"""Relays X connections and counts what the clients send.

    x_relay.py DISPLAY_NUMBER SERVER_SOCKET COUNT_FILE

Listens on the abstract socket of display :DISPLAY_NUMBER (nothing is made
in the file system; libxcb tries that name first), connects each client to
SERVER_SOCKET (the real server's, e.g. /tmp/.X11-unix/X3) and passes the
bytes both ways.  Twice a second COUNT_FILE holds the bytes the clients sent
so far.  Exits 3 when the display number is taken.  bench/cpu_cost runs the
program through it: the bytes a program writes to its X connection.
"""
import os
import selectors
import socket
import sys
import time


def main():
    number, server_path, count_file = sys.argv[1], sys.argv[2], sys.argv[3]
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind("\0/tmp/.X11-unix/X" + number)
    except OSError:
        sys.exit(3)
    listener.listen(16)
    listener.setblocking(False)
    sel = selectors.DefaultSelector()
    sel.register(listener, selectors.EVENT_READ)
    peers = {}
    sent = 0

    def save():
        tmp = count_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(sent))
        os.replace(tmp, count_file)

    save()
    last = time.monotonic()
    while True:
        for key, _ in sel.select(timeout=0.25):
            s = key.fileobj
            if s is listener:
                client, _ = listener.accept()
                server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                try:
                    server.connect(server_path)
                except OSError:
                    client.close()
                    continue
                peers[client] = (server, True)
                peers[server] = (client, False)
                sel.register(client, selectors.EVENT_READ)
                sel.register(server, selectors.EVENT_READ)
                continue
            other, from_client = peers[s]
            try:
                # Descriptors ride along (the shared-memory images of MIT-SHM).
                data, fds, _, _ = socket.recv_fds(s, 1 << 16, 16)
            except OSError:
                data, fds = b"", []
            if not data:
                for end in (s, other):
                    try:
                        sel.unregister(end)
                    except (KeyError, ValueError):
                        pass
                    end.close()
                    peers.pop(end, None)
                continue
            if from_client:
                sent += len(data)
            try:
                if fds:
                    done = socket.send_fds(other, [data], fds)
                    other.sendall(data[done:])
                else:
                    other.sendall(data)
            except OSError:
                pass
            for fd in fds:
                os.close(fd)
        if time.monotonic() - last >= 0.5:
            save()
            last = time.monotonic()


if __name__ == "__main__":
    main()
