#!/usr/bin/env python3
"""celdara-monitor --listen as it runs: a real Prometheus server scrapes it polling the
simulated LTE modem, and the RSRP of the primary carrier read back through Prometheus's HTTP
API is the value of the record celdara-monitor wrote for the same cycle; promtool finds
nothing wrong with the served page; a client that sends header bytes without end is cut off
while the process stays under 30 MB; a modem that vanishes from its pseudo-terminal is down on
the page; a bad --listen and a port in use are said.

Usage: monitor_http_test.py MONITOR PROMETHEUS PROMTOOL SIMULATOR
"""
import datetime
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

MONITOR, PROMETHEUS, PROMTOOL, SIMULATOR = sys.argv[1:5]
DEPS_HINT = "is not installed; run scripts/deps.sh as root"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fetch(url, timeout=2.0):
    """The status and body of a GET; status 0 when nothing answers."""
    try:
        with urllib.request.urlopen(url, timeout=timeout) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()
    except (urllib.error.URLError, ConnectionError, socket.timeout):
        return 0, b""


def wait_for(what, check, seconds):
    """The first true result of check() within `seconds`, or the test fails naming `what`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError(f"{what} did not happen within {seconds} s")


def stop(process):
    """Ends the process and everything it started (it leads its own process group)."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(5)


def epoch_of(iso_time):
    return datetime.datetime.fromisoformat(iso_time).timestamp()


class PrometheusScrape(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in (PROMETHEUS, PROMTOOL):
            if not shutil.which(tool):
                raise AssertionError(f"{tool} {DEPS_HINT} (Debian package prometheus)")
        cls.folder = tempfile.TemporaryDirectory(prefix="celdara-prometheus-")
        cls.processes = []
        cls.addClassCleanup(cls.stop_all)
        cls.records = os.path.join(cls.folder.name, "records.jsonl")
        cls.monitor_port = free_port()
        cls.monitor_url = f"http://127.0.0.1:{cls.monitor_port}"
        cls.start([MONITOR, "--listen", f"127.0.0.1:{cls.monitor_port}", "--format", "jsonl",
                   "--output", cls.records, "virtual-lte-modem"], "monitor")
        wait_for("celdara-monitor's first record on /record.json",
                 lambda: fetch(cls.monitor_url + "/record.json")[0] == 200, 20)
        cls.prometheus_url = f"http://127.0.0.1:{free_port()}"
        config = os.path.join(cls.folder.name, "prometheus.yml")
        with open(config, "w", encoding="utf-8") as f:
            f.write("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                    "scrape_configs:\n  - job_name: celdara\n    static_configs:\n"
                    f"      - targets: ['127.0.0.1:{cls.monitor_port}']\n")
        cls.start([PROMETHEUS, f"--config.file={config}",
                   f"--storage.tsdb.path={os.path.join(cls.folder.name, 'data')}",
                   f"--web.listen-address={cls.prometheus_url[len('http://'):]}",
                   "--log.level=warn"], "prometheus")
        wait_for("Prometheus's readiness",
                 lambda: fetch(cls.prometheus_url + "/-/ready")[0] == 200, 30)

    @classmethod
    def start(cls, command, name):
        log = open(os.path.join(cls.folder.name, name + ".log"), "wb")
        cls.processes.append((subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                               start_new_session=True), log, name))

    @classmethod
    def stop_all(cls):
        for process, log, name in reversed(cls.processes):
            stop(process)
            log.close()
            if process.returncode not in (0, -signal.SIGTERM):
                with open(log.name, encoding="utf-8", errors="replace") as f:
                    print(f"{name} ended with {process.returncode}:\n{f.read()}",
                          file=sys.stderr)
        cls.folder.cleanup()

    def query(self, expression, at):
        url = (self.prometheus_url + "/api/v1/query?" +
               urllib.parse.urlencode({"query": expression, "time": f"{at:.3f}"}))
        status, body = fetch(url)
        self.assertEqual(status, 200, body)
        answer = json.loads(body)
        self.assertEqual(answer["status"], "success", answer)
        return answer["data"]["result"]

    def scraped_pcc(self):
        """The PCC's RSRP series and the time of the cycle it came from, read at one moment
        of Prometheus's store, so that both are of the same scrape."""
        at = time.time()
        rsrp = self.query('celdara_rsrp_dbm{role="PCC"}', at)
        cycle = self.query("celdara_last_cycle_timestamp_seconds", at)
        return (rsrp, cycle) if rsrp and cycle else None

    def recorded(self):
        with open(self.records, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def test_the_rsrp_of_the_primary_carrier_is_the_recorded_one(self):
        rsrp, cycle = wait_for("celdara_rsrp_dbm{role=\"PCC\"} in Prometheus",
                               self.scraped_pcc, 30)
        self.assertEqual(len(rsrp), 1, rsrp)
        labels = rsrp[0]["metric"]
        self.assertEqual(labels["port"], "virtual-lte-modem")
        self.assertEqual(labels["job"], "celdara")
        value = float(rsrp[0]["value"][1])
        cycle_time = float(cycle[0]["value"][1])
        same_cycle = [r for r in self.recorded() if abs(epoch_of(r["time"]) - cycle_time) < 0.001]
        self.assertEqual(len(same_cycle), 1, f"no record of the cycle at {cycle_time}")
        pcc = [c for c in same_cycle[0]["carriers"] if c["role"] == "PCC"]
        self.assertEqual(len(pcc), 1, same_cycle[0]["carriers"])
        self.assertIsNotNone(pcc[0]["rsrp"])
        self.assertEqual(value, pcc[0]["rsrp"])
        self.assertEqual(labels["tech"], pcc[0]["tech"])
        self.assertEqual(labels["pci"], str(pcc[0]["pci"]))
        self.assertTrue(-140 <= value <= -44, value)
        # The monitor's own /record.json is one of the records of the file, word for word.
        status, line = fetch(self.monitor_url + "/record.json")
        self.assertEqual(status, 200)
        served = json.loads(line)
        written = [r for r in self.recorded() if r["time"] == served["time"]]
        self.assertEqual(written, [served])

    def test_promtool_finds_nothing_wrong_with_the_served_page(self):
        status, page = fetch(self.monitor_url + "/metrics")
        self.assertEqual(status, 200)
        self.assertIn(b'celdara_rsrp_dbm{', page)
        check = subprocess.run([PROMTOOL, "check", "metrics"], input=page, capture_output=True,
                               timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(check.stdout + check.stderr, b"")

    def resident_megabytes(self):
        monitor = self.processes[0][0]
        with open(f"/proc/{monitor.pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        raise AssertionError("no VmRSS for celdara-monitor")

    def test_a_header_without_end_is_cut_and_memory_stays_small(self):
        """Header bytes sent without end: the connection is cut at the bound, long before
        what was sent could fill the kernel's buffers, and the process stays small."""
        most = self.resident_megabytes()
        sent = 0
        filler = b"a" * 65536
        with socket.create_connection(("127.0.0.1", self.monitor_port), timeout=10) as client:
            client.sendall(b"GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ")
            with self.assertRaises(OSError, msg="the connection was not cut"):
                while sent < 256 * 1024 * 1024:
                    client.sendall(filler)
                    sent += len(filler)
                    most = max(most, self.resident_megabytes())
        most = max(most, self.resident_megabytes())
        # What the kernel's buffers on both ends took in before the cut was seen: a few MB.
        self.assertLess(sent, 32 * 1024 * 1024)
        self.assertLess(most, 30.0)
        self.assertEqual(fetch(self.monitor_url + "/metrics")[0], 200)

    def test_prometheus_sees_the_target_up(self):
        def up():
            result = self.query('up{job="celdara"}', time.time())
            return result if result and result[0]["value"][1] == "1" else None
        wait_for("the scrape target up", up, 15)
        (series,) = self.query('celdara_up{job="celdara"}', time.time())
        self.assertEqual(series["value"][1], "1")


class PortLost(unittest.TestCase):
    def test_a_vanished_modem_is_down_and_its_last_record_stays(self):
        folder = tempfile.TemporaryDirectory(prefix="celdara-http-")
        self.addCleanup(folder.cleanup)
        link = os.path.join(folder.name, "modem")
        sim = subprocess.Popen([SIMULATOR, "--dialect", "quectel", "--model", "RM500Q-GL",
                                "--link", link, "--vanish-after", "6"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        self.addCleanup(stop, sim)
        wait_for("the simulator's terminal", lambda: os.path.exists(link), 5)
        port = free_port()
        monitor = subprocess.Popen([MONITOR, "--listen", str(port), link],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.addCleanup(stop, monitor)
        url = f"http://127.0.0.1:{port}"

        def page_says(line):
            status, page = fetch(url + "/metrics")
            return status == 200 and line in page.decode()

        up = f'celdara_up{{port="{link}"}} 1\n'
        wait_for("celdara_up 1", lambda: page_says(up) and page_says("celdara_rsrp_dbm{"), 20)
        down = f'celdara_up{{port="{link}"}} 0\n'
        wait_for("celdara_up 0 after the modem vanished", lambda: page_says(down), 15)
        status, page = fetch(url + "/metrics")
        self.assertNotIn(b"celdara_rsrp_dbm{", page)
        status, line = fetch(url + "/record.json")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(line)["port"], link)


class ListenRefused(unittest.TestCase):
    def run_monitor(self, *args):
        return subprocess.run([MONITOR, *args], capture_output=True, text=True, timeout=30)

    def test_a_bad_address_is_a_bad_command_line(self):
        for value, reason in (("0", "a port from 1 to 65535"),
                              ("router.lan:9100", "is not an IPv4 address"),
                              ("::1:9100", "IPv6 address in brackets")):
            result = self.run_monitor("--listen", value, "virtual-modem")
            self.assertEqual(result.returncode, 2, value)
            self.assertIn(reason, result.stderr)
            self.assertIn("Usage:", result.stderr)

    def test_a_port_in_use_is_said_and_ends_the_program(self):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            result = self.run_monitor("--listen", str(port), "--count", "1", "virtual-modem")
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"celdara-monitor: cannot listen on 127.0.0.1:{port}: ", result.stderr)
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
