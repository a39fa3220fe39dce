#!/usr/bin/python3
# A panel's tray on the session bus of $DBUS_SESSION_BUS_ADDRESS, as a
# desktop's panel brings it: the StatusNotifierWatcher
# (org.kde.StatusNotifierWatcher) with a StatusNotifierHost registered.
# Prints "ready" once both are on the bus, then for each item that
# registers one line
#   item SERVICE pid=PID after=SECONDS tooltip=TEXT
# with the process that owns the item's bus name, the seconds since "ready"
# and the title of the item's tooltip (read back from the item itself).
# Runs until it is stopped.  Exit 77 (skipped) without python3-dbus or
# python3-gi.
import os
import sys
import time

try:
    import dbus
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib
except ImportError as e:
    print(f"skipped: {e}")
    sys.exit(77)

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
INTROSPECTION = f"""<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
 <interface name="{WATCHER}">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
ready_at = None


class Watcher(dbus.service.Object):
    def __init__(self):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []
        self.hosts = []

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # A bus name, or an object path on the caller's own connection.
        name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        if service not in self.items:
            self.items.append(service)
        self.StatusNotifierItemRegistered(service)
        GLib.idle_add(report, name, path, time.monotonic())

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        if service not in self.hosts:
            self.hosts.append(service)
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(bool(self.hosts)),
            "ProtocolVersion": dbus.Int32(0),
        }


def report(name, path, registered_at):
    pid, tooltip = "?", "?"
    try:
        pid = int(bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", "s", (name,)))
    except dbus.DBusException as e:
        pid = f"unknown({e.get_dbus_name()})"
    try:
        item = bus.get_object(name, path, introspect=False)
        # ToolTip is (icon name, icon pixmaps, title, text).
        tip = item.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
        tooltip = str(tip[2])
    except dbus.DBusException as e:
        tooltip = f"unreadable({e.get_dbus_name()})"
    print(f"item {name} pid={pid} after={registered_at - ready_at:.2f} tooltip={tooltip}", flush=True)
    return False


watcher = Watcher()
host = f"org.kde.StatusNotifierHost-{os.getpid()}"
host_name = dbus.service.BusName(host, bus)
watcher.RegisterStatusNotifierHost(host)
watcher_name = dbus.service.BusName(WATCHER, bus)
ready_at = time.monotonic()
print("ready", flush=True)
GLib.MainLoop().run()
