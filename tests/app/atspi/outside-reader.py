"""Reads a running application's accessibility tree over AT-SPI from its own process, as a screen reader
does, and hears the events the application sends.

Answers one JSON line per line it is given on standard input:
  tree <pid>  -> {"nodes": [{"depth", "role", "name", "states", "text"}, ...]}: the shown nodes of the
                 application whose process is <pid>, depth first (a node that is not showing is left out
                 with what is below it)
  listen      -> {"listening": true}: from now on, notes each node of `role` notification or alert that shows
  events      -> {"events": [{"role", "name"}, ...]}: what was noted since the last time asked
Its first line says {"ready": true} once it listens, or {"skip": "<why>"} when no accessibility bus runs.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def say(answer):
    print(json.dumps(answer), flush=True)


heard = []
listening = False
TOLD_ROLES = (Atspi.Role.NOTIFICATION, Atspi.Role.ALERT)


def hear(event):
    # Every item that shows as the window is made is an event too: only those after "listen" are asked about.
    if not listening or not event.detail1:
        return
    try:
        if event.source.get_role() in TOLD_ROLES:
            heard.append({"role": event.source.get_role_name(), "name": event.source.get_name()})
    except GLib.Error:
        pass  # the object went before it could be asked


def states_of(node):
    return sorted(s.value_nick for s in node.get_state_set().get_states())


def text_of(node):
    if "Text" not in node.get_interfaces():
        return ""
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def walk(node, depth, out):
    if depth > 200:
        return
    states = states_of(node)
    if depth > 0 and "showing" not in states:
        return
    out.append({"depth": depth, "role": node.get_role_name(), "name": node.get_name() or "", "states": states,
                "text": text_of(node)})
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def answer(line):
    global listening
    words = line.split()
    if not words:
        return
    if words[0] == "tree":
        app = application(int(words[1]))
        nodes = []
        if app is not None:
            # What the library keeps of earlier answers may be out of date.
            Atspi.Accessible.clear_cache(app)
            walk(app, 0, nodes)
        say({"nodes": nodes})
    elif words[0] == "listen":
        listening = True
        say({"listening": True})
    elif words[0] == "events":
        say({"events": heard})
        heard.clear()
    else:
        say({"error": "unknown request " + words[0]})


def on_input(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    try:
        answer(line)
    except GLib.Error as error:
        say({"error": error.message})
    return True


try:
    Atspi.init()
    Atspi.get_desktop(0).get_child_count()
    listener = Atspi.EventListener.new(hear)
    listener.register("object:state-changed:showing")
except GLib.Error as error:
    say({"skip": "the accessibility bus did not start: " + error.message})
    sys.exit(0)

loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
say({"ready": True})
loop.run()
