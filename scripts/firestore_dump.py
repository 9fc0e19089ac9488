#!/usr/bin/env python3
"""Saves and loads every document of the local Firestore emulator, so `make run` finds the
owner's business again after a restart. Talks only to the emulator on 127.0.0.1, with the
emulator's administrator token.

    firestore_dump.py save HOST:PORT PROJECT FILE
    firestore_dump.py load HOST:PORT PROJECT FILE
"""
import json
import os
import sys
import urllib.request

HEADERS = {"Authorization": "Bearer owner", "Content-Type": "application/json"}


def call(url, body=None, method="POST"):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, headers=HEADERS, method=method)
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.loads(reply.read() or b"{}")


def collection_ids(base, parent):
    ids, token = [], None
    while True:
        body = {"pageSize": 300}
        if token:
            body["pageToken"] = token
        reply = call(f"{base}/{parent}:listCollectionIds", body)
        ids += reply.get("collectionIds", [])
        token = reply.get("nextPageToken")
        if not token:
            return ids


def documents(base, parent, collection):
    docs, token = [], None
    while True:
        url = f"{base}/{parent}/{collection}?pageSize=300&showMissing=true"
        if token:
            url += "&pageToken=" + token
        reply = call(url, method="GET")
        docs += reply.get("documents", [])
        token = reply.get("nextPageToken")
        if not token:
            return docs


def save(host, project, path):
    root = f"projects/{project}/databases/(default)/documents"
    base = f"http://{host}/v1"
    found, pending = [], [root]
    while pending:
        parent = pending.pop()
        for collection in collection_ids(base, parent):
            for doc in documents(base, parent, collection):
                if "fields" in doc or "createTime" in doc:
                    found.append({"name": doc["name"], "fields": doc.get("fields", {})})
                pending.append(doc["name"])
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as out:
        json.dump(found, out)
    os.replace(tmp, path)
    print(f"firestore: saved {len(found)} documents to {path}")


def load(host, project, path):
    with open(path, encoding="utf-8") as source:
        found = json.load(source)
    base = f"http://{host}/v1/projects/{project}/databases/(default)/documents:commit"
    for start in range(0, len(found), 400):
        writes = [{"update": doc} for doc in found[start:start + 400]]
        call(base, {"writes": writes})
    print(f"firestore: loaded {len(found)} documents from {path}")


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] not in ("save", "load"):
        sys.exit(__doc__)
    (save if sys.argv[1] == "save" else load)(*sys.argv[2:])
