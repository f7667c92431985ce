#!/usr/bin/python3
"""Reads one message from standard input as a mail program would (Python's
email package, policy default) and prints what it found, as JSON: the defects
of the message, of each part and of each header; From, Reply-To, To and Cc as
[display name, address] pairs; the subject and the body as decoded text; the
longest header line."""
import email
import email.policy
import json
import sys

raw = sys.stdin.buffer.read()
m = email.message_from_bytes(raw, policy=email.policy.default)
defects = []
for part in m.walk():
    defects += ["%s: %s" % (type(d).__name__, d) for d in part.defects]
    for name, value in part.items():
        defects += ["%s: %s: %s" % (name, type(d).__name__, d) for d in getattr(value, "defects", ())]
out = {"defects": defects}
for name in ("From", "Reply-To", "To", "Cc"):
    value = m[name]
    if value is not None:
        out[name] = [[a.display_name, a.addr_spec] for a in value.addresses]
out["Subject"] = str(m["Subject"] or "")
out["body"] = m.get_body(("html", "plain")).get_content()
head = raw.split(b"\r\n\r\n", 1)[0]
out["longestHeaderLine"] = max(len(line) for line in head.split(b"\r\n"))
print(json.dumps(out))
