# Walks onboarding's five steps, a refused toggle shortcut in the General tab and the Advanced
# tab's Trigger Key drop-down the way a screen reader user does, over the real AT-SPI bus, and
# counts what a reader hears at each step. Run by screen-reader-check.sh.
import subprocess
import sys
import warnings

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib

# Atspi 2.46 marks the action names it still has no other call for as deprecated.
warnings.filterwarnings('ignore', category=DeprecationWarning)

# Typed through the X server's test extension, as a keyboard types.
STEPS = [('open the menu', 'space')] + [(f'down {n}', 'Down') for n in range(1, 5)] + [('close it', 'Escape')]
SETTLE_MS = 800


def find(node, wanted, deadline_s=0):
    """The first node under `node` that `wanted` accepts, waiting up to `deadline_s` for it."""
    end = GLib.get_monotonic_time() + deadline_s * 1_000_000
    while True:
        stack = [node]
        while stack:
            current = stack.pop()
            try:
                if wanted(current):
                    return current
                stack.extend(current.get_child_at_index(i) for i in reversed(range(current.get_child_count())))
            except GLib.Error:
                continue
        if GLib.get_monotonic_time() >= end:
            return None
        GLib.usleep(200_000)


def press(node):
    names = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    node.do_action(names.index('Press'))


def require(parent, role, name, deadline_s=10):
    found = find(parent, lambda n: n.get_role_name() == role and n.get_name() == name, deadline_s)
    if not found:
        sys.exit(f'screen-reader-check: no {role} "{name}" on the accessibility bus')
    return found


def walk_onboarding(app):
    """Onboarding's five steps with Continue, as a reader that follows every name change hears
    them; the fourth applies a preset, which rebuilds the panel's rows. True when all went."""
    names_heard = []
    listener = Atspi.EventListener.new(lambda event: names_heard.append(event.source))
    listener.register('object:property-change:accessible-name')
    press(require(app, 'push button', 'Onboarding'))
    window = require(app, 'frame', 'Welcome to Orvane')
    ok = True
    for step in range(2, 6):
        press(require(window, 'push button', 'Continue'))
        # Continue puts the focus on the new step's heading, which says the step.
        heading = find(window, lambda n: (n.get_name() or '').startswith(f'Step {step} of 5'), 10)
        print(f'onboarding: {heading.get_name() if heading else f"no heading for step {step}"}')
        if not heading:
            ok = False
            break
    # Let the reader's questions about the last changes reach the app before it is judged.
    pump(SETTLE_MS)
    listener.deregister('object:property-change:accessible-name')
    print(f'onboarding: {len(names_heard)} name change(s) heard')
    return ok


def walk_refusal(settings):
    """Ctrl+Alt+T recorded as the toggle shortcut: the desktop keeps it. The field keeps the
    focus and says why as its description, and the row under it shows the same sentence. True
    when a reader hears it."""
    recorder = require(settings, 'push button', 'Toggle Shortcut')
    recorder.grab_focus()
    press(recorder)
    pump(SETTLE_MS)
    subprocess.run(['xdotool', 'key', 'ctrl+alt+t'], check=True)
    pump(SETTLE_MS)
    said = recorder.get_description() or ''
    focused = recorder.get_state_set().contains(Atspi.StateType.FOCUSED)
    shown = find(settings, lambda n: n.get_role_name() in ('label', 'static') and n.get_name() == said, 5)
    print(f'refusal: the field {"keeps" if focused else "lost"} the focus and says "{said}"'
          f'{"; the row shows it too" if shown else "; no row shows it"}')
    return focused and 'Ctrl+Alt+T' in said and shown is not None


def pump(ms):
    GLib.timeout_add(ms, lambda: Atspi.event_quit() or False)
    Atspi.event_main()


def main():
    Atspi.init()
    desktop = Atspi.get_desktop(0)
    app = require(desktop, 'application', 'Orvane', 30)
    onboarded = walk_onboarding(app)
    app = require(desktop, 'application', 'Orvane', 5)
    press(require(app, 'push button', 'Settings…'))
    settings = require(app, 'frame', 'Orvane Settings')
    refused = walk_refusal(settings)
    press(require(settings, 'page tab', 'Advanced'))
    dropdown = require(settings, 'combo box', 'Trigger Key')
    dropdown.grab_focus()

    heard = []

    def on_focus(event):
        if event.detail1 == 1:
            heard.append((event.source.get_role_name(), event.source.get_name()))

    listener = Atspi.EventListener.new(on_focus)
    listener.register('object:state-changed:focused')
    results = []

    def step(index):
        if index > 0:
            results.append((STEPS[index - 1][0], list(heard)))
        heard.clear()
        if index == len(STEPS):
            Atspi.event_quit()
            return False
        subprocess.run(['xdotool', 'key', STEPS[index][1]], check=True)
        GLib.timeout_add(SETTLE_MS, step, index + 1)
        return False

    GLib.timeout_add(SETTLE_MS, step, 0)
    Atspi.event_main()

    failed = False
    for name, events in results[:-1]:
        said = ', '.join(f'{role} "{label}"' for role, label in events) or 'nothing'
        print(f'{name}: {len(events)} focus event(s): {said}')
        if len(events) != 1 or events[0][0] != 'menu item' or not events[0][1]:
            failed = True
    menu_steps = [events[0][1] for _, events in results[1:-1] if len(events) == 1]
    if len(set(menu_steps)) != len(menu_steps):
        print('the same entry was said on two steps')
        failed = True
    # Closed, the menu gives the focus back to the drop-down, which never lost it to Qt: the
    # window's activation is what a reader hears, and it reads the focused drop-down again.
    name, events = results[-1]
    focused = dropdown.get_state_set().contains(Atspi.StateType.FOCUSED)
    print(f'{name}: {len(events)} focus event(s); the drop-down has the focus: {"yes" if focused else "no"}')
    if len(events) > 1 or not focused:
        failed = True
    sys.exit(1 if failed or not onboarded or not refused else 0)


main()
