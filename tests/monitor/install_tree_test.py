#!/usr/bin/env python3
"""celdara-monitor's service as `cmake --install` lays it out: the programs, the man page, the
help, the unit and its options file where systemd and man look for them, the unit naming
the installed program, and a man page that groff reads without a warning and that names every
option the program knows.

Usage: install_tree_test.py CMAKE BUILD_DIR UNIT_DIR BINDIR MANDIR DATADIR MAN_PAGE MONITOR
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

CMAKE, BUILD, UNIT_DIR, BINDIR, MANDIR, DATADIR, MAN_PAGE, MONITOR = sys.argv[1:9]
TIMEOUT = 300
EXEC_START = "{bin}/celdara-monitor $CELDARA_MONITOR_OPTIONS /dev/serial/by-id/%I"
ENV_VARIABLES = {"CELDARA_MONITOR_OPTIONS", "CELDARA_MQTT_PASSWORD"}


def under(prefix, folder):
    return folder if os.path.isabs(folder) else f"{prefix}/{folder}"


def install(destdir, prefix):
    result = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix],
                            env={**os.environ, "DESTDIR": destdir}, capture_output=True,
                            text=True, timeout=TIMEOUT)
    if result.returncode != 0:
        raise AssertionError(f"cmake --install failed:\n{result.stdout}\n{result.stderr}")


def unit_settings(path):
    """Each setting of a unit file with all its values, in order."""
    settings = {}
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            line = line.strip()
            if line and not line.startswith(("#", ";", "[")):
                key, _, value = line.partition("=")
                settings.setdefault(key, []).append(value)
    return settings


def help_options():
    result = subprocess.run([MONITOR, "--help"], capture_output=True, text=True, timeout=60)
    return set(re.findall(r"--[a-z][a-z-]+", result.stdout))


# (row, prefix, where that prefix keeps its configuration)
LAYOUTS = [
    ("a /usr install", "/usr", "/etc"),
    ("a prefix of its own", "/opt/celdara", "/opt/celdara/etc"),
]


class InstalledTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="celdara-install-")
        self.addCleanup(shutil.rmtree, self.root)

    def check_layout(self, prefix, etc):
        stage = self.root + prefix
        for program in ("celdara", "celdara-monitor"):
            path = f"{under(stage, BINDIR)}/{program}"
            self.assertTrue(os.access(path, os.X_OK), path)
        with open(f"{under(stage, MANDIR)}/man1/celdara-monitor.1", encoding="utf-8") as page, \
                open(MAN_PAGE, encoding="utf-8") as source:
            self.assertEqual(page.read(), source.read())
        self.assertTrue(os.path.isfile(f"{under(stage, DATADIR)}/doc/celdara/index.html"))
        unit = f"{self.root}{under(prefix, UNIT_DIR)}/celdara-monitor@.service"
        settings = unit_settings(unit)
        self.assertEqual(settings["ExecStart"],
                         [EXEC_START.format(bin=under(prefix, BINDIR))])
        self.assertEqual(settings["EnvironmentFile"], [f"-{etc}/default/celdara-monitor",
                                                       f"-{etc}/default/celdara-monitor-%I"])
        with open(unit, encoding="utf-8") as text:
            self.assertNotRegex(text.read(), r"@[A-Z_]+@")
        env = f"{self.root}{etc}/default/celdara-monitor"
        self.assertEqual(stat.S_IMODE(os.stat(env).st_mode), 0o600)
        return unit, env

    def test_every_file_lands_where_systemd_and_man_look(self):
        for row, prefix, etc in LAYOUTS:
            with self.subTest(row):
                install(self.root, prefix)
                self.check_layout(prefix, etc)

    def test_an_edited_options_file_survives_a_new_install(self):
        install(self.root, "/usr")
        env = f"{self.root}/etc/default/celdara-monitor"
        with open(env, "w", encoding="utf-8") as edited:
            edited.write('CELDARA_MONITOR_OPTIONS="--interval 5"\n')
        install(self.root, "/usr")
        with open(env, encoding="utf-8") as kept:
            self.assertEqual(kept.read(), 'CELDARA_MONITOR_OPTIONS="--interval 5"\n')

    def test_the_options_file_sets_known_variables_with_known_options(self):
        install(self.root, "/usr")
        known = help_options()
        with open(f"{self.root}/etc/default/celdara-monitor", encoding="utf-8") as env:
            # The commented examples too: a user uncomments them as they stand.
            lines = [line.strip().lstrip("#") for line in env]
        assignments = [line for line in lines if re.match(r"^[A-Z_]+=", line)]
        self.assertTrue(assignments)
        for line in assignments:
            with self.subTest(line):
                name, _, value = line.partition("=")
                self.assertIn(name, ENV_VARIABLES)
                self.assertRegex(value, r'^("[^"]*"|[^"\s]*)$')
                self.assertLessEqual(set(re.findall(r"--[a-z][a-z-]+", value)), known)

    @unittest.skipUnless(shutil.which("systemd-analyze"), "systemd is not installed")
    def test_systemd_accepts_the_unit_for_a_by_id_instance(self):
        # systemd-analyze checks that ExecStart names a program and Documentation a man page,
        # on this machine: the prefix is a link to where DESTDIR put the tree.
        prefix = self.root + "/prefix"
        install(self.root, prefix)
        os.symlink(self.root + prefix, prefix)
        folder = os.path.join(self.root, "units")
        os.mkdir(folder)
        shutil.copy(f"{self.root}{under(prefix, UNIT_DIR)}/celdara-monitor@.service", folder)
        instance = subprocess.run(
            ["systemd-escape", "--template", "celdara-monitor@.service",
             "usb-Quectel_RM500Q-GL_abc-if02-port0"],
            capture_output=True, text=True, check=True).stdout.strip()
        man = "--man=yes" if shutil.which("man") else "--man=no"
        result = subprocess.run(["systemd-analyze", "verify", man, os.path.join(folder, instance)],
                                env={**os.environ, "MANPATH": under(prefix, MANDIR)},
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


class ManPage(unittest.TestCase):
    def test_groff_reads_it_without_a_warning(self):
        result = subprocess.run(["groff", "-man", "-ww", "-z", MAN_PAGE], capture_output=True,
                                text=True, timeout=60)
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_it_names_every_option_of_the_program(self):
        with open(MAN_PAGE, encoding="utf-8") as page:
            text = page.read().replace("\\-", "-")
        for option in sorted(help_options()):
            with self.subTest(option):
                self.assertIn(option, text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
