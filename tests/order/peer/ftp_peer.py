#!/usr/bin/env python3
"""The order server of the upload tests: a pyftpdlib server on 127.0.0.1.

It binds a free port (or the one --port names), prints "PORT <n>" and serves one user whose home
folder is --home (shown to the client as "/"). Modes:
  normal  stores what it receives;
  drop    closes the whole session after the first block of a file arrives;
  stall   stops answering once a file transfer has started;
  --cert/--key: explicit TLS with that certificate, required on both connections.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", default="tliorders")
    parser.add_argument("--password", default="sample-upload-key")
    parser.add_argument("--mode", choices=["normal", "drop", "stall"], default="normal")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    base = FTPHandler
    if args.cert:
        from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
        base = TLS_FTPHandler
        dtp_base = TLS_DTPHandler
    else:
        dtp_base = DTPHandler

    mode = args.mode

    class PeerDTP(dtp_base):
        def handle_read(self):
            if mode == "stall":
                # Stop reading and never answer: the client waits for its time-out.
                self.del_channel()
                self.cmd_channel.del_channel()
                return
            super().handle_read()
            if mode == "drop":
                self.cmd_channel.close()
                self.close()

        if args.cert:
            def readable(self):
                # A client may start the data connection's handshake before its STOR arrives;
                # the plain handler would close a connection that is not receiving yet.
                return self._ssl_accepting or super().readable()
        else:
            handle_read_event = handle_read

    class PeerHandler(base):
        dtp_handler = PeerDTP
        if args.cert:
            certfile = args.cert
            keyfile = args.key
            tls_control_required = True
            tls_data_required = True

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmw")
    PeerHandler.authorizer = authorizer
    PeerHandler.auth_failed_timeout = 0.1
    PeerHandler.passive_ports = None
    PeerHandler.permit_foreign_addresses = False

    server = FTPServer(("127.0.0.1", args.port), PeerHandler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
