#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 for tests and the demo.

Prints "port N" on its first line once it listens, then saves every message
it accepts into --out as NNN.eml with NNN.json beside it (envelope sender,
recipients, whether TLS and AUTH were used). Modes: plain, starttls (TLS
offered and required before MAIL), tls (TLS from the first byte). With
--user and --password, AUTH is required (and only accepted over TLS).
--refuse-rcpt ADDRESS answers 550 for that recipient.
"""
import argparse
import asyncio
import json
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, out, refused):
        self.out = out
        self.refused = set(a.lower() for a in refused)
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, "%03d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json", "w") as f:
            tls = session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "tls": tls, "authenticated": bool(session.authenticated)}, f)
        os.replace(base + ".eml.part", base + ".eml")
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--out", required=True)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--refuse-rcpt", action="append", default=[])
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)

    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, data):
        ok = isinstance(data, LoginPassword) and data.login == (a.user or "").encode() \
            and data.password == (a.password or "").encode()
        return AuthResult(success=ok, handled=False)

    handler = Handler(a.out, a.refuse_rcpt)

    def factory():
        # With TLS from the first byte the server knows of no STARTTLS: AUTH is over TLS anyway.
        kwargs = {"hostname": "localhost", "auth_require_tls": a.mode != "tls"}
        if a.mode == "starttls":
            kwargs.update(tls_context=context, require_starttls=True)
        if a.user:
            kwargs.update(authenticator=authenticator, auth_required=True)
        return SMTP(handler, **kwargs)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=a.port, ssl=context if a.mode == "tls" else None))
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    for s in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(s, loop.stop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    sys.exit(main())
