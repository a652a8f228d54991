"""Start-up time and memory of the desktop host against surf, a bare WebKitGTK browser.

Both load the same built web app: the host from its compiled-in table, surf from a local HTTP
server. "Ready" is the page's load event: the host reports its main frame finishing, and surf's
page asks the server for /__ready from a load listener added to index.html. Memory is the
proportional set size (PSS) of the browser process and all its children once loaded.
"""
import http.server
import os
import socketserver
import statistics
import subprocess
import sys
import threading
import time

HOST, DIST, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
RUNS = int(os.environ.get("QUANDEL_BENCH_RUNS", "3"))
SETTLE_S = 2.0
BEACON = b"<script>addEventListener('load',()=>fetch('/__ready?'+Date.now(),{cache:'no-store'}))</script>"
ready_at = {"t": None}


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **kw):
        super().__init__(*a, directory=DIST, **kw)

    def log_message(self, *a):
        pass

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/__ready":
            ready_at["t"] = time.perf_counter()
            self.send_response(204)
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            return
        if path == "/" or not os.path.exists(os.path.join(DIST, path.lstrip("/"))):
            with open(os.path.join(DIST, "index.html"), "rb") as f:
                body = f.read().replace(b"</body>", BEACON + b"</body>")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


Handler.extensions_map.update({".js": "text/javascript", ".mjs": "text/javascript",
                               ".wasm": "application/wasm", ".webmanifest": "application/manifest+json"})


def tree(pid):
    """pid and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def pss_by_process(pids):
    """PSS in KiB per process name (the UI process, WebKitWebProcess, WebKitNetworkProcess...)."""
    parts = {}
    for p in pids:
        try:
            with open(f"/proc/{p}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        parts[name] = parts.get(name, 0) + int(line.split()[1])
        except OSError:
            pass
    return parts


def run_once(kind, compositing, port, index):
    env = dict(os.environ)
    env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
    if not compositing:
        env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    profile = os.path.join(OUT, f"{kind}-{index}-{compositing}")
    # surf keeps its cookies and cache under $HOME/.surf: a fresh home per run, like the host's profile.
    env.update(HOME=profile, XDG_DATA_HOME=profile + "/data", XDG_CACHE_HOME=profile + "/cache",
               XDG_CONFIG_HOME=profile + "/config", QUANDEL_DESKTOP_REPORT_READY="1")
    ready_at["t"] = None
    start = time.perf_counter()
    if kind == "host":
        proc = subprocess.Popen([HOST], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                text=True)
        ready = None
        while ready is None:
            line = proc.stderr.readline()
            if not line:
                break
            if "page loaded" in line:
                ready = time.perf_counter()
        threading.Thread(target=proc.stderr.read, daemon=True).start()
    else:
        proc = subprocess.Popen(["surf", f"http://127.0.0.1:{port}/"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Same inner size as the host's window (1360 x 860) as soon as the window shows, so both
        # lay out and paint the same area. surf's window carries no process id, so it is found by
        # its class (one surf runs at a time).
        resize = subprocess.Popen(["xdotool", "search", "--sync", "--onlyvisible", "--classname", "surf",
                                   "windowsize", "%@", "1360", "860"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = start + 60
        # surf has no ready hook of its own: its page calls /__ready from its load listener.
        while ready_at["t"] is None and time.perf_counter() < deadline:
            time.sleep(0.01)
        ready = ready_at["t"]
        try:
            resized = resize.wait(timeout=10) == 0
        except subprocess.TimeoutExpired:
            resize.kill()
            resized = False
        if not resized:  # the window was found while it was being set up: once more, now it shows
            resized = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "surf",
                                      "windowsize", "%@", "1360", "860"], timeout=10,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not resized:
            print(f"  surf: window not resized to 1360x860 (run {index + 1}); its memory is not comparable")
    time.sleep(SETTLE_S)
    parts = pss_by_process(tree(proc.pid))
    memory = sum(parts.values())
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
    if ready is None:
        print(f"  {kind}: no ready message within 60 s (run {index + 1})")
        return None
    return (ready - start) * 1000, memory / 1024, {k: v / 1024 for k, v in parts.items()}


def main():
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"== start-up and memory, median of {RUNS} runs (ready = page load event; PSS after {SETTLE_S:.0f} s)")
    failed = False
    for compositing in (True, False):
        label = "compositing on" if compositing else "WEBKIT_DISABLE_COMPOSITING_MODE=1"
        with open("/proc/loadavg") as f:
            print(f"  [{label}] load average before: {' '.join(f.read().split()[:3])} on {os.cpu_count()} cores")
        results = {}
        # Host and browser take turns, so a change in the machine's load hits both alike.
        samples = {"host": [], "surf": []}
        for i in range(RUNS):
            for kind in ("host", "surf"):
                samples[kind].append(run_once(kind, compositing, port, i))
        for kind in ("host", "surf"):
            runs = [r for r in samples[kind] if r]
            if not runs:
                continue
            results[kind] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))
            names = sorted({n for r in runs for n in r[2]})
            split = " ".join(f"{n}={statistics.median(r[2].get(n, 0) for r in runs):.1f}" for n in names)
            each = " ".join(f"{r[0]:.0f}ms/{r[1]:.1f}MiB" for r in runs)
            print(f"  [{label}] {kind:5s} start_to_ready_ms={results[kind][0]:.0f} pss_mib={results[kind][1]:.1f}"
                  f"  runs: {each}  PSS by process (MiB): {split}")
        if len(results) < 2:
            print(f"  [{label}] no comparison: one side never became ready")
            continue
        t_ratio = results["host"][0] / results["surf"][0]
        m_ratio = results["host"][1] / results["surf"][1]
        t_ok, m_ok = t_ratio <= 1.0, m_ratio <= 1.0
        print(f"  [{label}] host/surf start ratio={t_ratio:.2f} (goal <= 1.00: {'ok' if t_ok else 'missed'}),"
              f" PSS ratio={m_ratio:.2f} (goal <= 1.00: {'ok' if m_ok else 'missed'})")
        failed |= not (t_ok and m_ok)
    server.shutdown()
    # Goals are reported, not enforced: timings on a shared machine vary.
    return 0


if __name__ == "__main__":
    sys.exit(main())
