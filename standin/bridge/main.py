"""Stand-in of the bridge program, for tests only (Python standard library).

The plug-in starts it as "<python> main.py" in its folder. It binds 127.0.0.1 on a free
port, and once it listens writes its state file (port, token, pid; mode 0600, written to a
temporary name and renamed) as "state.json" in the folder VLM_BRIDGE_STATE names. Every request must carry the
token in "X-VLM-Token" (compared in constant time), else 401.

Requests: GET /status, POST /jobs/generate, GET /jobs/<id>, GET /jobs?limit=50,
GET /logs?lines=N, POST /generate-image, POST /reset-session, POST /shutdown,
POST /force-login. A job runs as the client polls it: after `polls` polls (default 1) it
succeeds and its images are written into the job's output_dir as "<prefix>_<n>.png"
(".cleaned.png" when the logo is removed). /generate-image runs a job to its end at once
and answers its result.

The JSON file named by VLM_BRIDGE_SCENARIO is read at every request and makes the bridge
misbehave; its keys (all optional):
  status, ready, version, protocol   the /status record (protocol null: left out)
  polls        polls before a job ends
  retrying     jobs report retrying true while they run
  fail         {"error_code": ..., "error": ...}: jobs end as failed
  submit_http  [status, body]: /jobs/generate answers this HTTP error
  job_id       the id /jobs/generate hands out
  files        "canary:<path>", "link:<path>", "dotdot", "torn": what a succeeded job lists
  job_reply    "not_json" or "big": what GET /jobs/<id> answers with 200
  die          "after_image": the first poll writes image 1 whole, then a torn copy of
               it, and the process ends without answering
  ignore_shutdown   /shutdown answers but the bridge keeps running
  has_1psid    /status reports a saved Google sign-in cookie
  signin       status words the bridge goes through, one per /status read, after a
               /force-login that is not silent (for example ["starting",
               "waiting_for_login", "ready"]); "ready" signs it in, any other word leaves it
               signed out; the last word stays
"""

import hmac
import http.server
import json
import os
import secrets
import struct
import sys
import threading
import urllib.parse
import zlib

TOKEN = secrets.token_hex(16)
JOBS = {}
LOCK = threading.Lock()
LOG = []
SIGNIN = {"steps": None, "at": 0}
SERVER = None


def scenario():
    path = os.environ.get("VLM_BRIDGE_SCENARIO", "")
    if not path:
        return {}
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
        return data if isinstance(data, dict) else {}
    except (OSError, ValueError):
        return {}


def png_bytes(width, height, seed):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 4 + seed * 40) % 256, (y * 5 + seed * 70) % 256, (seed * 90) % 256))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")


def write_image(path, data):
    tmp = path + ".writing"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def finish(job, sc):
    """Writes the job's image and its result record."""
    out = job["output_dir"]
    name = "%s_1%s" % (job["prefix"] or "image", ".cleaned.png" if job["remove_logo"] else ".png")
    path = os.path.join(out, name)
    os.makedirs(out, exist_ok=True)
    write_image(path, png_bytes(64, 48, job["seq"]))
    files = [path]
    kind = sc.get("files", "")
    if kind.startswith("canary:"):
        files = [kind[len("canary:"):]]
    elif kind.startswith("link:"):
        link = os.path.join(out, "%s_link.png" % job["prefix"])
        try:
            os.symlink(kind[len("link:"):], link)
        except OSError:
            pass
        files = [link]
    elif kind == "dotdot":
        files = [os.path.join(out, "..", "..", "..", "canary.png")]
    elif kind == "torn":
        torn = os.path.join(out, "%s_torn.png" % job["prefix"])
        data = png_bytes(64, 48, job["seq"])
        with open(torn, "wb") as f:
            f.write(data[: len(data) // 2])
        files = [torn]
    job["result"] = {
        "files": files,
        "logo": [{"outcome": "removed", "quality": "good"}] if job["remove_logo"] else [],
        "dimensions": [{"width": 64, "height": 48, "method": "native"}],
        "resolution_tier": "2k_success",
    }


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def note(self, text):
        with LOCK:
            LOG.append(text)
            del LOG[:-500]

    def reply(self, status, data, raw=None):
        body = raw if raw is not None else json.dumps(data).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def allowed(self):
        given = self.headers.get("X-VLM-Token", "")
        if hmac.compare_digest(given.encode("utf-8"), TOKEN.encode("utf-8")):
            return True
        self.reply(401, {"code": "token", "error": "bad token"})
        return False

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        if n <= 0:
            return {}
        try:
            data = json.loads(self.rfile.read(n).decode("utf-8"))
            return data if isinstance(data, dict) else {}
        except ValueError:
            return {}

    def do_GET(self):
        if not self.allowed():
            return
        sc = scenario()
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/status":
            rec = {"pid": os.getpid(), "ready": sc.get("ready", True), "status": sc.get("status", "ready"),
                   "version": sc.get("version", "0.1.1"), "has_1psid": bool(sc.get("has_1psid", False))}
            with LOCK:
                steps = SIGNIN["steps"]
                if steps:
                    word = steps[min(SIGNIN["at"], len(steps) - 1)]
                    SIGNIN["at"] += 1
                    rec["status"] = word
                    rec["ready"] = word == "ready"
            if sc.get("protocol", 1) is not None:
                rec["protocol"] = sc.get("protocol", 1)
            return self.reply(200, rec)
        if url.path == "/logs":
            query = urllib.parse.parse_qs(url.query)
            try:
                n = max(0, int(query.get("lines", ["80"])[0]))
            except ValueError:
                n = 80
            with LOCK:
                lines = LOG[-n:] if n else []
            return self.reply(200, {"lines": lines})
        if url.path == "/jobs":
            with LOCK:
                jobs = [{"id": k, "status": v["status"]} for k, v in JOBS.items()]
            return self.reply(200, {"jobs": jobs[-50:]})
        if url.path.startswith("/jobs/"):
            job_id = urllib.parse.unquote(url.path[len("/jobs/"):])
            with LOCK:
                job = JOBS.get(job_id)
                if job is None:
                    return self.reply(404, {"code": "not_found", "error": "no such job"})
                if sc.get("job_reply") == "not_json":
                    return self.reply(200, None, raw=b"<html>not json</html>")
                if sc.get("job_reply") == "big":
                    return self.reply(200, {"status": "running", "pad": "x" * (1 << 21)})
                if sc.get("die") == "after_image" and job["status"] != "succeeded":
                    out = job["output_dir"]
                    os.makedirs(out, exist_ok=True)
                    data = png_bytes(64, 48, job["seq"])
                    write_image(os.path.join(out, "%s_1.png" % job["prefix"]), data)
                    with open(os.path.join(out, "%s_2.png" % job["prefix"]), "wb") as f:
                        f.write(data[: len(data) // 2])
                    os._exit(0)
                job["polls"] += 1
                if job["status"] in ("queued", "running"):
                    if "fail" in sc and job["polls"] >= int(sc.get("polls", 1)):
                        job["status"] = "failed"
                        job["error_code"] = sc["fail"].get("error_code")
                        job["error"] = sc["fail"].get("error", "")
                    elif job["polls"] > int(sc.get("polls", 1)):
                        finish(job, sc)
                        job["status"] = "succeeded"
                    else:
                        job["status"] = "running"
                rec = {"status": job["status"], "retrying": bool(sc.get("retrying", False)) and job["status"] == "running"}
                for key in ("error_code", "error", "result"):
                    if key in job and job[key] is not None:
                        rec[key] = job[key]
            return self.reply(200, rec)
        self.reply(404, {"code": "not_found"})

    def do_POST(self):
        if not self.allowed():
            return
        sc = scenario()
        path = urllib.parse.urlsplit(self.path).path
        data = self.body()
        if path == "/shutdown":
            self.reply(200, {"success": True})
            if not sc.get("ignore_shutdown"):
                threading.Thread(target=SERVER.shutdown, daemon=True).start()
            return
        if path == "/force-login":
            self.note("force-login silent=%s" % bool(data.get("silent")))
            if not data.get("silent") and sc.get("signin"):
                with LOCK:
                    SIGNIN["steps"] = list(sc["signin"])
                    SIGNIN["at"] = 0
            return self.reply(200, {"success": True, "silent": bool(data.get("silent"))})
        if path == "/reset-session":
            self.note("reset-session %s" % data.get("session_id", ""))
            return self.reply(200, {"success": True, "session_id": data.get("session_id", "")})
        if path == "/generate-image":
            with LOCK:
                seq = len(JOBS) + 1
                job = {"status": "succeeded", "polls": 0, "seq": seq, "output_dir": data.get("output_dir", "."),
                       "prefix": data.get("filename_prefix", ""), "remove_logo": bool(data.get("remove_logo")),
                       "prompt": data.get("prompt", ""), "images": len(data.get("images_base64", []))}
                JOBS["g%04d" % seq] = job
            if "fail" in sc:
                return self.reply(500, {"error": sc["fail"].get("error", "failed"), "code": sc["fail"].get("error_code")})
            finish(job, sc)
            self.note("generate-image %s" % job["prefix"])
            return self.reply(200, dict(job["result"], success=True))
        if path == "/jobs/generate":
            if "submit_http" in sc:
                status, body = sc["submit_http"]
                raw = body.encode("utf-8") if isinstance(body, str) else json.dumps(body).encode("utf-8")
                return self.reply(int(status), None, raw=raw)
            self.note("jobs/generate %s" % data.get("filename_prefix", ""))
            with LOCK:
                seq = len(JOBS) + 1
                job_id = sc.get("job_id") or "q%04d" % seq
                JOBS[job_id] = {"status": "queued", "polls": 0, "seq": seq, "output_dir": data.get("output_dir", "."),
                                "prefix": data.get("filename_prefix", ""), "remove_logo": bool(data.get("remove_logo")),
                                "prompt": data.get("prompt", ""), "images": len(data.get("images_base64", []))}
            return self.reply(200, {"job_id": job_id})
        self.reply(404, {"code": "not_found"})


def main():
    global SERVER
    folder = os.environ.get("VLM_BRIDGE_STATE", "").strip()
    if not folder:
        sys.exit("VLM_BRIDGE_STATE names no state folder")
    state = os.path.join(folder, "state.json")
    SERVER = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    SERVER.daemon_threads = True
    os.makedirs(os.path.dirname(state) or ".", exist_ok=True)
    tmp = "%s.%d.tmp" % (state, os.getpid())
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump({"port": SERVER.server_address[1], "token": TOKEN, "pid": os.getpid()}, f)
    os.replace(tmp, state)
    SERVER.serve_forever(poll_interval=0.05)


if __name__ == "__main__":
    main()
