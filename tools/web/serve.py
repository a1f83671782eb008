#!/usr/bin/env python3
"""Serves a built site folder (build/web/site) as ./play web does.

Each file goes out in the smallest form the browser accepts: the precompressed .br or .gz copy
beside it, with its Content-Encoding, else the file itself. Every answer says Vary:
Accept-Encoding, and no-cache (the service worker keeps the offline copy; a browser revalidating
gets 304 for an unchanged file).

Usage: serve.py SITE [--port PORT] [--lan]
  --lan   listen on every network address, not only this machine's loopback one
The port actually bound is printed first ("serving on PORT"); PORT 0 picks a free one.
"""

import argparse
import email.utils
import http.server
import os
import posixpath
import subprocess
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".webmanifest": "application/manifest+json",
}
# Best first; a browser that accepts neither gets the file as it is.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    allowed = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            allowed.add(name.strip().lower())
    return allowed


class Handler(http.server.BaseHTTPRequestHandler):
    site = "."
    protocol_version = "HTTP/1.1"
    server_version = "gravok"

    def log_request(self, code="-", size="-"):
        # Only what went wrong: a page load is a dozen requests.
        if isinstance(code, int) and code >= 400:
            super().log_request(code, size)

    def log_message(self, fmt, *args):
        sys.stderr.write("serve: %s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        path = posixpath.normpath(path)
        if path.endswith("/") or path in (".", "/"):
            path = posixpath.join(path, "index.html")
        rel = path.lstrip("/")
        file = os.path.join(self.site, *[p for p in rel.split("/") if p not in ("", ".", "..")])
        if not os.path.isfile(file):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        chosen, coding = file, None
        allowed = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in allowed and os.path.isfile(file + suffix):
                chosen, coding = file + suffix, name
                break
        st = os.stat(chosen)
        tag = '"%x-%x%s"' % (int(st.st_mtime_ns), st.st_size, "-" + coding if coding else "")
        self.send_response(304 if self.headers.get("If-None-Match") == tag else 200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(file)[1], "application/octet-stream"))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        if coding:
            self.send_header("Content-Encoding", coding)
        if self.headers.get("If-None-Match") == tag:
            self.end_headers()
            return
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        if body:
            with open(chosen, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)


def addresses():
    """This machine's network addresses, as the system lists them."""
    try:
        out = subprocess.run(["hostname", "-I"], capture_output=True, text=True, timeout=5).stdout
    except (OSError, subprocess.SubprocessError):
        return []
    return [a for a in out.split() if ":" not in a]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--lan", action="store_true")
    args = ap.parse_args()
    Handler.site = os.path.abspath(args.site)
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((host, args.port), Handler)
    port = server.server_address[1]
    print("serving on %d" % port, flush=True)
    if args.lan:
        urls = ["http://%s:%d/" % (a, port) for a in addresses()] or ["http://<this machine's address>:%d/" % port]
        sys.stderr.write(
            "gravok: open %s on a phone on the same network (Ctrl+C stops)\n"
            "gravok: WARNING: this is plain HTTP, which browsers trust only on localhost: over the network the\n"
            "        game plays, but it cannot be installed and keeps no offline copy.\n"
            "        For those, serve build/web/site over HTTPS, or reach it as localhost through a USB\n"
            "        cable (both in the README).\n" % " or ".join(urls))
    else:
        sys.stderr.write("gravok: open http://127.0.0.1:%d/ in a browser (Ctrl+C stops)\n" % port)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
