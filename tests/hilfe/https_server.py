#!/usr/bin/python3
"""Small HTTPS server for the network tests, on 127.0.0.1 and a free port.

Arguments: certificate, key, request log, optional answers folder. Prints the
port on the first line of stdout. Every request's path (with query) is
appended to the log before it is answered.

Paths:
  /status/<n>[?ziel=<adresse>]   status n, with Location ziel when given
  /umleitung/<n>                 302 to /umleitung/<n-1>; /umleitung/0 answers 200
  /gross/<n>                     200 with n bytes
  /ohneLaenge/<n>                200 with n bytes, no Content-Length (connection closes)
  /leer                          200 with an empty body
  /echo                          200, the request's path and headers as JSON
  /still...                      accepts the request and never answers
  anything else                  looked up in <answers>/routen.json: exact path -> file,
                                 or [status, file] for another status than 200
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse

zertifikat, schluessel, protokoll = sys.argv[1:4]
antworten = sys.argv[4] if len(sys.argv) > 4 else None
sperre = threading.Lock()

routen = {}
if antworten:
    with open(os.path.join(antworten, "routen.json"), encoding="utf-8") as f:
        routen = json.load(f)


class Bearbeiter(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def antwort(self, status, body=b"", kopf=None, laenge=True):
        self.send_response(status)
        for k, v in (kopf or {}).items():
            self.send_header(k, v)
        if laenge:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with sperre:
            with open(protokoll, "a", encoding="utf-8") as f:
                f.write(self.path + "\n")
        teile = urllib.parse.urlsplit(self.path)
        pfad = teile.path
        abfrage = urllib.parse.parse_qs(teile.query)
        if pfad.startswith("/still"):
            time.sleep(120)
            return
        if pfad.startswith("/status/"):
            status = int(pfad.split("/")[2])
            kopf = {}
            if "ziel" in abfrage:
                kopf["Location"] = abfrage["ziel"][0]
            self.antwort(status, b"" if status in (204, 304) else b"Antwort", kopf)
        elif pfad.startswith("/umleitung/"):
            n = int(pfad.split("/")[2])
            if n > 0:
                self.antwort(302, b"", {"Location": "/umleitung/%d" % (n - 1)})
            else:
                self.antwort(200, b"angekommen")
        elif pfad.startswith("/gross/"):
            self.antwort(200, b"x" * int(pfad.split("/")[2]))
        elif pfad.startswith("/ohneLaenge/"):
            self.antwort(200, b"y" * int(pfad.split("/")[2]), laenge=False)
        elif pfad == "/leer":
            self.antwort(200)
        elif pfad == "/ok":
            self.antwort(200, b"ok")
        elif pfad == "/echo":
            body = json.dumps({"pfad": self.path, "kopf": dict(self.headers.items())}).encode()
            self.antwort(200, body, {"Content-Type": "application/json"})
        elif self.path in routen:
            ziel = routen[self.path]
            status, datei = (ziel[0], ziel[1]) if isinstance(ziel, list) else (200, ziel)
            with open(os.path.join(antworten, datei), "rb") as f:
                self.antwort(status, f.read(), {"Content-Type": "application/json"})
        else:
            self.antwort(404, b"nicht gefunden")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Bearbeiter)
server.daemon_threads = True
kontext = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
kontext.load_cert_chain(zertifikat, schluessel)
# The handshake runs in the request's thread, so a client that never
# completes it does not stop the others.
server.socket = kontext.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
print(server.server_address[1], flush=True)
server.serve_forever()
