// Tells Orvane which application has the focus, on the Shell's own session-bus connection, so
// that Orvane can tell the Shell's word from anyone else's. (GNOME Shell 43 and 44, whose
// extensions are not yet modules.)
const {Gio, GLib, Shell} = imports.gi;

const INTERFACE = `<node>
  <interface name="com.plexwyn.Orvane.Frontmost">
    <method name="Current">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="u" direction="out"/>
    </method>
    <signal name="FocusChanged"><arg type="s"/><arg type="s"/><arg type="u"/></signal>
  </interface>
</node>`;

class OrvaneFrontmost {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, '/com/plexwyn/Orvane/Frontmost');
        // The focused window, and the application it belongs to, which can change under it (a
        // window whose class is set after it maps, a start centre that becomes a document).
        const tell = () => this._object.emit_signal('FocusChanged', new GLib.Variant('(ssu)', this.Current()));
        this._focus = global.display.connect('notify::focus-window', tell);
        this._tracker = Shell.WindowTracker.get_default();
        this._focusApp = this._tracker.connect('notify::focus-app', tell);
        // The Shell turns extensions off on every lock and on again on unlock: Orvane hears the
        // focus at once, not at the next focus change.
        tell();
    }

    disable() {
        global.display.disconnect(this._focus);
        this._tracker.disconnect(this._focusApp);
        this._tracker = null;
        this._object.unexport();
        this._object = null;
    }

    // The focused window's desktop-file ID (none for a window no application owns), its class
    // and its process.
    Current() {
        const window = global.display.focus_window;
        if (!window)
            return ['', '', 0];
        const app = Shell.WindowTracker.get_default().get_window_app(window);
        const id = app ? app.get_id() || '' : '';
        return [id.startsWith('window:') ? '' : id, window.get_wm_class() || '', Math.max(window.get_pid(), 0)];
    }
}

function init() {
    return new OrvaneFrontmost();
}
