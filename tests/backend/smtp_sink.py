#!/usr/bin/env python3
"""Loopback SMTP peer of the mail sender tests.

Listens on 127.0.0.1 on a port of its own choosing and prints "PORT <n>"
once it accepts connections. Every message it receives is stored in the
output folder as <n>.eml (the raw data) and <n>.json: the envelope, whether
the session ran under STARTTLS, the login used, and what Python's mail
parser makes of the message (decoded headers, MIME tree, parts), so that
the tests judge the message as a mail reader would.

Options: --out FOLDER (required); --cert FILE --key FILE to offer STARTTLS;
--auth USER:PASSWORD (repeatable) for the accepted logins (AUTH is only
offered after STARTTLS). The sink stops when its standard input closes.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

ADDRESS_HEADERS = ("from", "to", "cc", "reply-to", "disposition-notification-to")


def shape(part):
    if part.is_multipart():
        return "%s(%s)" % (part.get_content_type(),
                           ",".join(shape(p) for p in part.iter_parts()))
    return part.get_content_type()


def describe(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    headers = {}
    for name, value in msg.items():
        headers.setdefault(name.lower(), []).append(str(value))
    addresses = {}
    for name in ADDRESS_HEADERS:
        values = msg.get_all(name, [])
        if values:
            addresses[name] = [[n, a] for n, a in
                               email.utils.getaddresses([str(v) for v in values])]
    defects = [repr(d) for d in msg.defects]
    parts = []
    for part in msg.walk():
        defects += [repr(d) for d in part.defects]
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "filename": part.get_filename(),
            "disposition": part.get_content_disposition(),
            "encoding": part.get("Content-Transfer-Encoding", ""),
            "data": base64.b64encode(payload).decode("ascii"),
        }
        if part.get_content_maintype() == "text":
            entry["text"] = payload.decode(part.get_content_charset() or "ascii",
                                           "replace")
        parts.append(entry)
    head = raw.split(b"\r\n\r\n", 1)[0]
    return {
        "shape": shape(msg),
        "headers": headers,
        "addresses": addresses,
        "parts": parts,
        "defects": defects,
        "header_ascii": all(b < 128 for b in head),
    }


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, "%06d" % self.count)
        raw = envelope.original_content or envelope.content
        with open(stem + ".eml", "wb") as f:
            f.write(raw)
        summary = describe(raw)
        login = getattr(session, "login_data", None)
        summary.update(
            mail_from=envelope.mail_from,
            rcpt_tos=envelope.rcpt_tos,
            tls=session.ssl is not None,
            login=login.decode("utf-8", "replace") if login else None,
        )
        # Written under a temporary name first: the test only ever sees
        # complete summaries.
        with open(stem + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False)
        os.replace(stem + ".json.tmp", stem + ".json")
        return "250 OK"


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--auth", action="append", default=[])
    args = ap.parse_args()

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)

    logins = {}
    for item in args.auth:
        user, _, password = item.partition(":")
        logins[user.encode()] = password.encode()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and logins.get(auth_data.login) == auth_data.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    loop = asyncio.get_running_loop()
    store = Store(args.out)
    server = await loop.create_server(
        lambda: SMTP(store, hostname="sink.test", tls_context=tls,
                     authenticator=authenticator, loop=loop),
        host="127.0.0.1", port=0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
