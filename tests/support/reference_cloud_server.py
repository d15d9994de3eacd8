#!/usr/bin/env python3
"""A small private cloud server for the tests.

It speaks the cloud API of the client (accounts, backups, delta sync and the sync snapshot) over
plain HTTP on 127.0.0.1 and keeps everything in memory. It only stores and orders what it gets:
payloads are encrypted by the devices and never read here.

Started as `reference_cloud_server.py`; it prints "PORT <number>" on its first line and serves
until its standard input closes. A few /_test/ endpoints let a test act as a hostile server.
"""

import hashlib
import json
import secrets
import sys
import threading
from datetime import datetime, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

LOCK = threading.Lock()
ACCOUNTS = {}  # email -> account


def now_text():
    return datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"


def new_account(email, password, owner_name, business_name):
    return {
        "email": email,
        "password_hash": hashlib.sha256(password.encode("utf-8")).hexdigest(),
        "owner_name": owner_name,
        "business_name": business_name,
        "tokens": set(),
        "backups": [],
        "next_backup_id": 1,
        "batches": [],
        "revision": 0,
        "entities": {},  # "type::id" -> revision
        "pushes": {},  # idempotency key -> answer
        "snapshot": None,
        "calls": [],
    }


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # ---- plumbing ----
    def send_json(self, status, value):
        body = json.dumps(value).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        if not raw:
            return {}
        try:
            value = json.loads(raw.decode("utf-8"))
        except ValueError:
            return None
        return value if isinstance(value, dict) else None

    def account(self):
        header = self.headers.get("Authorization") or ""
        if not header.startswith("Bearer "):
            return None
        token = header[len("Bearer "):]
        for account in ACCOUNTS.values():
            if token in account["tokens"]:
                return account
        return None

    def issue_token(self, account):
        token = secrets.token_hex(24)
        account["tokens"].add(token)
        return {"access_token": token, "owner_name": account["owner_name"],
                "business_name": account["business_name"]}

    def route(self, method):
        url = urlparse(self.path)
        parts = [p for p in url.path.split("/") if p]
        with LOCK:
            if url.path == "/health" and method == "GET":
                return self.send_json(200, {"status": "ok"})
            if parts[:1] == ["_test"]:
                return self.test_hook(parts[1:], self.body() or {})
            if len(parts) < 3 or parts[:2] != ["api", "v1"]:
                return self.send_json(404, {"detail": "Not found"})
            area = parts[2]
            rest = parts[3:]
            if area == "auth" and method == "POST":
                return self.auth(rest[:1], self.body())
            account = self.account()
            if account is None:
                return self.send_json(401, {"detail": "Cloud session expired. Sign in again."})
            account["calls"].append(method + " " + url.path)
            if area == "backups":
                return self.backups(account, method, rest)
            if area == "sync" and rest[:1] == ["delta"]:
                return self.delta(account, method, parse_qs(url.query))
            if area == "sync" and rest[:1] == ["state"]:
                return self.state(account, method)
            return self.send_json(404, {"detail": "Not found"})

    def do_GET(self):
        self.route("GET")

    def do_POST(self):
        self.route("POST")

    def do_DELETE(self):
        self.route("DELETE")

    # ---- accounts ----
    def auth(self, action, body):
        if body is None:
            return self.send_json(400, {"detail": "Invalid JSON body."})
        email = str(body.get("email", "")).strip().lower()
        password = str(body.get("password", ""))
        if action == ["register"]:
            if email in ACCOUNTS:
                return self.send_json(409, {"detail": "An account with this email already exists."})
            account = new_account(email, password, str(body.get("owner_name", "")), str(body.get("business_name", "")))
            ACCOUNTS[email] = account
            return self.send_json(200, self.issue_token(account))
        if action in (["login"], ["recover"]):
            account = ACCOUNTS.get(email)
            digest = hashlib.sha256(password.encode("utf-8")).hexdigest()
            if account is None or account["password_hash"] != digest:
                return self.send_json(401, {"detail": "Invalid email or password."})
            return self.send_json(200, self.issue_token(account))
        return self.send_json(404, {"detail": "Not found"})

    # ---- backups ----
    @staticmethod
    def listed(backup):
        return {k: v for k, v in backup.items() if k != "payload"}

    def backups(self, account, method, rest):
        if method == "POST" and not rest:
            body = self.body()
            if body is None or not isinstance(body.get("payload"), str) or not body["payload"]:
                return self.send_json(400, {"detail": "Backup payload is required."})
            backup = {
                "id": account["next_backup_id"],
                "created_at": now_text(),
                "app_version": str(body.get("app_version", "")),
                "schema_version": body.get("schema_version", 0),
                "size_bytes": len(body["payload"].encode("utf-8")),
                "business_name": str(body.get("business_name", "")),
                "device_id": str(body.get("device_id", "")),
                "payload": body["payload"],
            }
            account["next_backup_id"] += 1
            account["backups"].append(backup)
            return self.send_json(200, {"backup": self.listed(backup)})
        if method == "GET" and not rest:
            items = [self.listed(b) for b in reversed(account["backups"])]
            return self.send_json(200, {"items": items})
        if len(rest) == 1 and rest[0].isdigit():
            found = [b for b in account["backups"] if b["id"] == int(rest[0])]
            if not found:
                return self.send_json(404, {"detail": "Backup not found."})
            if method == "GET":
                return self.send_json(200, dict(found[0]))
            if method == "DELETE":
                account["backups"].remove(found[0])
                return self.send_json(200, {"deleted": True})
        return self.send_json(404, {"detail": "Not found"})

    # ---- delta sync ----
    def delta(self, account, method, query):
        if method == "GET":
            since = int((query.get("since_revision") or ["0"])[0])
            limit = max(1, min(int((query.get("limit") or ["100"])[0]), 100))
            newer = [b for b in account["batches"] if b["server_revision"] > since]
            return self.send_json(200, {"batches": newer[:limit], "has_more": len(newer) > limit})
        if method != "POST":
            return self.send_json(404, {"detail": "Not found"})
        body = self.body()
        if body is None or not isinstance(body.get("payload"), str) or not isinstance(body.get("events"), list):
            return self.send_json(400, {"detail": "Invalid Delta Sync push."})
        key = str(body.get("idempotency_key", ""))
        if key and key in account["pushes"]:
            return self.send_json(200, account["pushes"][key])
        if hashlib.sha256(body["payload"].encode("utf-8")).hexdigest() != body.get("sha256"):
            return self.send_json(400, {"detail": "Delta Sync payload hash mismatch."})
        conflicts = []
        for event in body["events"]:
            entity = "%s::%s" % (event.get("entity_type", ""), event.get("entity_id", ""))
            if int(event.get("base_server_revision", 0)) < account["entities"].get(entity, 0):
                conflicts.append({"entity_type": event.get("entity_type"), "entity_id": event.get("entity_id"),
                                  "server_revision": account["entities"][entity]})
        if conflicts:
            return self.send_json(200, {"status": "conflict", "conflicts": conflicts})
        account["revision"] += 1
        revision = account["revision"]
        accepted = []
        for event in body["events"]:
            entity = "%s::%s" % (event.get("entity_type", ""), event.get("entity_id", ""))
            account["entities"][entity] = revision
            accepted.append({"event_id": event.get("event_id"), "entity_type": event.get("entity_type"),
                             "entity_id": event.get("entity_id"), "local_revision": event.get("local_revision"),
                             "entity_revision": revision})
        account["batches"].append({"server_revision": revision, "batch_id": key,
                                   "device_id": str(body.get("device_id", "")), "payload": body["payload"],
                                   "sha256": body["sha256"], "events": accepted})
        answer = {"accepted": accepted, "server_revision": revision}
        if key:
            account["pushes"][key] = answer
        return self.send_json(200, answer)

    # ---- whole snapshot ----
    def state(self, account, method):
        snapshot = account["snapshot"]
        if method == "GET":
            if snapshot is None:
                return self.send_json(200, {"exists": False, "revision": 0})
            return self.send_json(200, dict(snapshot, exists=True))
        if method != "POST":
            return self.send_json(404, {"detail": "Not found"})
        body = self.body()
        if body is None or not isinstance(body.get("payload"), str):
            return self.send_json(400, {"detail": "Invalid sync snapshot."})
        current = snapshot["revision"] if snapshot else 0
        if int(body.get("expected_revision", 0)) != current:
            return self.send_json(409, {"detail": "Sync snapshot revision conflict."})
        account["snapshot"] = {"revision": current + 1, "sha256": str(body.get("sha256", "")),
                               "payload": body["payload"], "device_id": str(body.get("device_id", ""))}
        return self.send_json(200, {"revision": current + 1})

    # ---- hostile server for tests ----
    def test_hook(self, parts, body):
        account = ACCOUNTS.get(str(body.get("email", "")).strip().lower())
        if account is None:
            return self.send_json(404, {"detail": "No such account."})
        action = parts[0] if parts else ""
        batches = account["batches"]
        if action == "calls":
            return self.send_json(200, {"calls": account["calls"]})
        if action == "batches":
            return self.send_json(200, {"batches": batches})
        if action == "replay" and batches:
            # Serves an already delivered batch again under a new revision and a new plain id.
            copy = json.loads(json.dumps(batches[int(body.get("index", 0))]))
            account["revision"] += 1
            copy["server_revision"] = account["revision"]
            if body.get("new_id"):
                copy["batch_id"] = secrets.token_hex(32)
            batches.append(copy)
            return self.send_json(200, {"server_revision": copy["server_revision"]})
        if action == "tamper" and batches:
            last = batches[-1]
            text = last["payload"]
            original = account.setdefault("untampered", {}).setdefault(last["server_revision"], text)
            at = text.index('"cipher_text":"') + len('"cipher_text":"') + 4
            # Never the character it had first: a second tamper must not undo the first.
            swapped = next(c for c in "BCD" if c not in (text[at], original[at]))
            last["payload"] = text[:at] + swapped + text[at + 1:]
            if body.get("rehash", True):
                last["sha256"] = hashlib.sha256(last["payload"].encode("utf-8")).hexdigest()
            return self.send_json(200, {"server_revision": last["server_revision"]})
        return self.send_json(404, {"detail": "Unknown test action."})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    sys.stdin.read()  # serve until the test closes our input
    server.shutdown()


if __name__ == "__main__":
    main()
