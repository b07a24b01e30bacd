#!/usr/bin/env python3
"""The order server of the upload tests: a pyftpdlib server on 127.0.0.1.

It binds a free port (or the one --port names), prints "PORT <n>" and serves one user whose home
folder is --home (shown to the client as "/"). Modes:
  normal  stores what it receives;
  drop    closes the whole session after the first block of a file arrives (under TLS without
          its goodbye, as a dropped connection);
  stall   stops answering once a file transfer has started;
  cut     (with --cert) the first control connection is secured and, on SIGUSR1, reset; every
          later connection refuses AUTH and takes the user name and password in plain, as a
          server on the path of an attacker would;
  --cert/--key: explicit TLS with that certificate, required on both connections.
  --plain-data: (with --cert) PROT P is accepted but the data connection stays plain, as a lax
          server does; a client that does not secure an active data connection gets through.
  --data-tls-fail: (with --cert) the data connection answers the client's TLS handshake with
          bytes that are not TLS, so the handshake on it fails while the control stays secure.
  --reply CODE=TEXT (repeatable): every answer that starts with CODE and a blank is sent as TEXT
          instead, where "\\n" stands for a line end: the multi-line shapes of the tests.
  --sessions-per-address N: at most N sessions at a time from one address; one more is answered
          421 and closed, as servers that allow one login per address do.
Each command is printed as "CMD <connection> <tls|plain> <verb>" (never its argument), a reset
connection as "CUT <connection>" and a session refused for its address as "REFUSED".
"""
import argparse
import signal
import socket
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", default="tliorders")
    parser.add_argument("--password", default="sample-upload-key")
    parser.add_argument("--mode", choices=["normal", "drop", "stall", "cut"], default="normal")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--reply", action="append", default=[])
    parser.add_argument("--sessions-per-address", type=int, default=0)
    parser.add_argument("--plain-data", action="store_true")
    parser.add_argument("--data-tls-fail", action="store_true")
    args = parser.parse_args()
    replies = {}
    for shape in args.reply:
        code, text = shape.split("=", 1)
        replies[code] = text.replace("\\n", "\r\n")

    base = FTPHandler
    if args.cert:
        from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
        base = TLS_FTPHandler
        dtp_base = TLS_DTPHandler
    else:
        dtp_base = DTPHandler

    mode = args.mode

    class PeerDTP(dtp_base):
        def __init__(self, sock, cmd_channel):
            if args.data_tls_fail:
                try:
                    sock.sendall(b"220 this is not a TLS record\r\n")
                except OSError:
                    pass
            super().__init__(sock, cmd_channel)

        def handle_read(self):
            if mode == "stall":
                # Stop reading and never answer: the client waits for its time-out.
                self.del_channel()
                self.cmd_channel.del_channel()
                return
            super().handle_read()
            if mode == "drop":
                if args.cert:
                    # Dropped, not ended: no TLS goodbye on the control connection.
                    self.cmd_channel._error = True
                self.cmd_channel.close()
                self.close()

        if args.cert:
            def readable(self):
                # A client may start the data connection's handshake before its STOR arrives;
                # the plain handler would close a connection that is not receiving yet.
                return self._ssl_accepting or super().readable()
        else:
            handle_read_event = handle_read
        if args.plain_data:
            # The data connection is never secured: read as the plain handler reads.
            handle_read_event = handle_read

    class PeerHandler(base):
        dtp_handler = PeerDTP
        connections = 0
        if args.cert:
            certfile = args.cert
            keyfile = args.key
            tls_control_required = True
            tls_data_required = not args.plain_data

        def on_connect(self):
            PeerHandler.connections += 1
            self.number = PeerHandler.connections
            if self.number == 1:
                PeerHandler.first = self
            if mode == "cut" and self.number > 1:
                self.tls_control_required = False
                self.tls_data_required = False

        def handle_max_cons_per_ip(self):
            print("REFUSED", flush=True)
            super().handle_max_cons_per_ip()

        def secured(self):
            return bool(getattr(self, "_ssl_established", False))

        def respond(self, resp, *rest, **kwargs):
            shape = replies.get(resp[:3])
            if shape is not None and resp[3:4] == " ":
                resp = shape
            super().respond(resp, *rest, **kwargs)

        def ftp_PROT(self, line):
            super().ftp_PROT(line)
            if args.plain_data:
                self._prot = False

        def pre_process_command(self, line, cmd, arg):
            print("CMD %d %s %s" % (self.number, "tls" if self.secured() else "plain", cmd), flush=True)
            if mode == "cut" and self.number > 1 and cmd == "AUTH":
                self.respond("502 Secure connections are not offered here.")
                return
            super().pre_process_command(line, cmd, arg)

        def cut(self):
            # A reset, as anyone on the path can make: no TLS goodbye, no FIN.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self._ssl_established = False
            self._error = True
            self.close()
            print("CUT %d" % self.number, flush=True)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmw")
    PeerHandler.authorizer = authorizer
    PeerHandler.auth_failed_timeout = 0.1
    PeerHandler.passive_ports = None
    PeerHandler.permit_foreign_addresses = False

    if mode == "cut":
        # SIGUSR1 resets the first control connection (the test sends it once the login is over).
        def cut_first(signum, frame):
            first = getattr(PeerHandler, "first", None)
            if first is not None and not first._closed:
                first.cut()
        signal.signal(signal.SIGUSR1, cut_first)

    server = FTPServer(("127.0.0.1", args.port), PeerHandler)
    server.max_cons_per_ip = args.sessions_per_address
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
