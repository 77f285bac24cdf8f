#!/usr/bin/env python3
"""Serves the web build (index.html, dazzle-beads.js and .wasm, the worker, manifest and pictures) on 127.0.0.1 and prints its address.

Usage: serve.py [--port PORT] [DIRECTORY]   (port 8000 by default; 0 picks a free one)
The page is sent cross-origin isolated, which gives the show's clock microseconds instead of a tenth of a
millisecond; it runs without that too, on any static server.
"""
import argparse
import functools
import http.server
import sys


class PageRequestHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".html": "text/html",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # one line a request would drown the address
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("directory", nargs="?", default="build-web")
    options = parser.parse_args()
    handler = functools.partial(PageRequestHandler, directory=options.directory)
    with http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler) as server:
        print(f"Serving Dazzle Beads at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
