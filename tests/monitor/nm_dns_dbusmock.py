#!/usr/bin/python3
# The DNS filter over the NetworkManager backend against python3-dbusmock's
# NetworkManager template on a private system bus in a temporary folder:
# two ethernet devices, one connection automatic and one on a server of the
# person's own.  After apply both connections hold the filter pair and
# status is active; after restore both equal the start.  The machine's own
# bus and NetworkManager are never touched (the driver refuses any other bus).
#   nm_dns_dbusmock.py DRIVER         the monitor's filter: apply, status, restore
#   nm_dns_dbusmock.py DRIVER page    the Block & limit page's DNS switch,
#                                     offscreen: switched on, then off
# Exit 77 (skipped) without dbus-daemon or python3-dbusmock.
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

try:
    import dbus
    import dbusmock  # noqa: F401
except ImportError:
    print("skipped: python3-dbusmock is not installed")
    sys.exit(77)

DAEMON = shutil.which("dbus-daemon")
if not DAEMON:
    print("skipped: dbus-daemon is not installed")
    sys.exit(77)

NM = "org.freedesktop.NetworkManager"
MOCK = "org.freedesktop.DBus.Mock"
DEVICE = "org.freedesktop.NetworkManager.Device"
CONNECTION = "org.freedesktop.NetworkManager.Settings.Connection"
FILTER = ["1.1.1.3", "1.0.0.3"]

driver = sys.argv[1]
page = len(sys.argv) > 2 and sys.argv[2] == "page"
ON, OFF = ("on", "off") if page else ("apply", "restore")
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


def numbers(addresses):
    return dbus.Array([struct.unpack("=I", socket.inet_aton(a))[0] for a in addresses], signature="u")


def dns_of(conn):
    ipv4 = conn.GetSettings(dbus_interface=CONNECTION)["ipv4"]
    servers = [socket.inet_ntoa(struct.pack("=I", int(n))) for n in ipv4.get("dns", [])]
    return servers, bool(ipv4.get("ignore-auto-dns", False))


with tempfile.TemporaryDirectory(prefix="orvane-nm-dns-") as tmp:
    sock = os.path.join(tmp, "system_bus_socket")
    conf = os.path.join(tmp, "bus.conf")
    with open(conf, "w") as f:
        f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={sock}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
""")
    address = "unix:path=" + sock
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address, TMPDIR=os.path.dirname(tmp))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    daemon = subprocess.Popen([DAEMON, "--config-file", conf, "--nofork"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    mock = None
    try:
        for _ in range(100):
            if os.path.exists(sock):
                break
            time.sleep(0.05)
        mock = subprocess.Popen([sys.executable, "-m", "dbusmock", "--system", "--template", "networkmanager"],
                                env=env, stdout=subprocess.DEVNULL)
        # The socket file appears at bind, a moment before the daemon
        # listens on it: a busy machine showed the gap as a refused connection.
        for attempt in range(100):
            try:
                bus = dbus.bus.BusConnection(address)
                break
            except dbus.exceptions.DBusException:
                if attempt == 99:
                    raise
                time.sleep(0.05)
        for _ in range(200):
            if bus.name_has_owner(NM):
                break
            time.sleep(0.05)
        else:
            print("the mock NetworkManager did not start")
            sys.exit(1)

        main = dbus.Interface(bus.get_object(NM, "/org/freedesktop"), MOCK)
        manager = dbus.Interface(bus.get_object(NM, "/org/freedesktop/NetworkManager"), MOCK)
        manager.AddMethod(NM, "GetPermissions", "", "a{ss}",
                          "ret = {'org.freedesktop.NetworkManager.settings.modify.system': 'yes'}")
        settings = bus.get_object(NM, "/org/freedesktop/NetworkManager/Settings")
        devices, connections = [], []
        for n, (iface, own) in enumerate([("eth0", []), ("eth1", ["192.168.1.53"])]):
            path = main.AddEthernetDevice(f"dev{n}", iface, 100)
            dev = dbus.Interface(bus.get_object(NM, path), MOCK)
            dev.AddProperty(DEVICE, "Ifindex", dbus.UInt32(2 + n))
            dev.AddMethod(DEVICE, "Reapply", "a{sa{sv}}tu", "", "")
            conn_path = settings.AddConnection(
                {"connection": {"id": f"Wired {n}", "uuid": f"0000000{n}-1111-2222-3333-444444444444",
                                "type": "802-3-ethernet"},
                 "ipv4": {"method": "auto", "dns": numbers(own), "ignore-auto-dns": False}},
                dbus_interface="org.freedesktop.NetworkManager.Settings")
            main.AddActiveConnection([path], conn_path, "/", f"active{n}", dbus.UInt32(2))
            devices.append(dev)
            connections.append(bus.get_object(NM, conn_path))
        start = [dns_of(c) for c in connections]

        def run(phase, extra_env=None):
            r = subprocess.run([driver, tmp, phase], env=dict(env, **(extra_env or {})), capture_output=True, text=True)
            print(f"driver {phase} ({r.returncode}): {r.stdout.strip()} {r.stderr.strip()}".strip())
            return r

        # Pointed at any other bus, the driver does nothing at all.
        check(run(ON, {"DBUS_SYSTEM_BUS_ADDRESS": "unix:path=/run/dbus/system_bus_socket"}).returncode == 2,
              "the driver refuses a bus outside its folder")
        check([dns_of(c) for c in connections] == start, "nothing changed by the refused run")

        if not page:
            check(run("read").stdout.split("\n")[:2] == ["eth0 2  no", "eth1 3 192.168.1.53 no"],
                  "the reading names both adapters with their own servers")
        check(run(ON).returncode == 0, f"{ON} succeeds")
        for c in connections:
            check(dns_of(c) == (FILTER, True), f"a connection holds the filter pair: {dns_of(c)}")
        if not page:
            for d in devices:
                check(len(d.GetMethodCalls("Reapply")) >= 1, "the connection was reapplied on its device")
            check(run("status").stdout.strip() == "active", "status says active")
        check(run(OFF).returncode == 0, f"{OFF} succeeds")
        check([dns_of(c) for c in connections] == start, f"both connections equal the start: {[dns_of(c) for c in connections]}")
    finally:
        if mock:
            mock.terminate()
            mock.wait(10)
        daemon.terminate()
        daemon.wait(10)

sys.exit(1 if failures else 0)
