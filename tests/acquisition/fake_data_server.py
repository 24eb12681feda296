#!/usr/bin/env python3
"""A stand-in for the data server of the download tests.

Usage: fake_data_server.py FOLDER
Listens on 127.0.0.1 at a free port and prints the port as its first line. A GET of
/NAME?QUERY answers with FOLDER/files/NAME: status 200, the content type of its kind
("text/plain" for .txt, "application/x-zip-compressed" for .zip) and its exact length;
a missing file gets a 404 page. FOLDER/faults.json, read at every request, scripts the
answer for a NAME instead:
  {"NAME": {"status": "HTTP/1.1 302 Found",      # the status line sent
            "headers": ["Content-Type: text/plain"],  # exact header lines (replace the default)
            "body": "text",                     # else the file's bytes
            "length": "123" | null,             # Content-Length sent; null sends none
            "cut": 10,                          # bytes of the body sent before closing
            "chunked": 9,                       # the body in chunks of 9 bytes, no length;
                                                # with "cut", no closing empty chunk, and a
                                                # cut inside a chunk sends part of it
            "trailer": ["Content-Type: x/y"],   # with "chunked", fields after the closing chunk
            "gate": 20,                         # after 20 bytes of the body, wait until the
                                                # file FOLDER/open exists, then send the rest
            "reset": true,                      # close with a reset instead of an orderly close
            "size": 1073741824,                 # a body of this many bytes, made as it is sent
            "trickle": 0.2,                     # seconds between the body's bytes
            "hold": 30,                         # seconds to wait after the body, open
            "silent": true}}                    # accept and never answer
Every request line is appended to FOLDER/requests.log, and its Accept-Encoding header
("-" when absent) to FOLDER/encodings.log.
"""
import json
import os
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
LOG_LOCK = threading.Lock()

KINDS = {".txt": "text/plain", ".zip": "application/x-zip-compressed"}


def faults():
    try:
        with open(os.path.join(FOLDER, "faults.json"), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def chunked(body, size, cut, trailer=()):
    """The body in chunks of size bytes and the closing empty chunk, then the trailer's fields;
    with cut, only the chunks of its first cut bytes, the last of them short of what it
    announces when the cut falls inside it, and no closing chunk."""
    end = len(body) if cut is None else cut
    out = b""
    for start in range(0, min(end, len(body)), size):
        piece = body[start : start + size]
        out += b"%x\r\n" % len(piece) + piece[: end - start]
        if start + len(piece) <= end:
            out += b"\r\n"
    if cut is not None:
        return out
    return out + b"0\r\n" + b"".join(field.encode("latin-1") + b"\r\n" for field in trailer) + b"\r\n"


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with LOG_LOCK, open(os.path.join(FOLDER, "requests.log"), "a", encoding="utf-8") as log:
            log.write(self.requestline + "\n")
        with LOG_LOCK, open(os.path.join(FOLDER, "encodings.log"), "a", encoding="utf-8") as log:
            log.write(self.headers.get("Accept-Encoding", "-") + "\n")
        name = self.path.split("?", 1)[0].lstrip("/")
        fault = faults().get(name, {})
        if fault.get("silent"):
            time.sleep(120)
            return
        path = os.path.join(FOLDER, "files", name)
        if "size" in fault:
            self.send_made_body(fault["size"])
            return
        if "body" in fault:
            body = fault["body"].encode("utf-8")
            found = True
        elif os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read()
            found = True
        else:
            body = b"<html><body>Not Found</body></html>"
            found = False
        status = fault.get("status", "HTTP/1.1 200 OK" if found else "HTTP/1.1 404 Not Found")
        kind = KINDS.get(os.path.splitext(name)[1], "application/octet-stream") if found else "text/html"
        headers = fault.get("headers", ["Content-Type: " + kind])
        length = fault.get("length", str(len(body)))
        lines = [status] + headers + ["Connection: close"]
        if "chunked" in fault:
            lines.append("Transfer-Encoding: chunked")
        elif length is not None:
            lines.append("Content-Length: " + length)
        self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
        if "chunked" in fault:
            body = chunked(body, fault["chunked"], fault.get("cut"), fault.get("trailer", ()))
        else:
            body = body[: fault.get("cut", len(body))]
        if "gate" in fault:
            self.wfile.write(body[: fault["gate"]])
            self.wfile.flush()
            while not os.path.exists(os.path.join(FOLDER, "open")):
                time.sleep(0.01)
            self.wfile.write(body[fault["gate"] :])
        elif "trickle" in fault:
            for i in range(len(body)):
                self.wfile.write(body[i : i + 1])
                self.wfile.flush()
                time.sleep(fault["trickle"])
        else:
            self.wfile.write(body)
        self.wfile.flush()
        time.sleep(fault.get("hold", 0))
        if fault.get("reset"):
            # A zero linger makes the close send a reset, and closing here, before the server
            # shuts the connection down in order, sends no end of stream ahead of it.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
        self.close_connection = True

    def send_made_body(self, size):
        """A large archive that is never stored: its bytes are made block by block."""
        head = ["HTTP/1.1 200 OK", "Content-Type: application/x-zip-compressed",
                "Connection: close", "Content-Length: " + str(size)]
        self.wfile.write(("\r\n".join(head) + "\r\n\r\n").encode("latin-1"))
        block = memoryview(bytes(range(256)) * 4096)
        sent = 0
        try:
            while sent < size:
                piece = block[: min(len(block), size - sent)]
                self.wfile.write(piece)
                sent += len(piece)
            self.wfile.flush()
        except ConnectionError:
            pass  # the client gave up
        self.close_connection = True


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
