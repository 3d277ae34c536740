// The clipboard text over the desktop's clipboard selection.
#include "Toolkit/Clipboard.h"

#include "Toolkit/App.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Toolkit {

namespace {

// How long a read waits for the clipboard's owner, which may be stopped or gone.
constexpr gint64 kReadTimeout = G_USEC_PER_SEC;

// One read's answer; the callback may come after the read gave up, so both share it.
struct PendingRead {
    bool done = false;
    bool found = false;
    std::string data;
};

struct ReadRequest {
    std::shared_ptr<PendingRead> read;
};

bool IsSelectionEvent(GdkEventType type)
{
    return type == GDK_SELECTION_NOTIFY || type == GDK_SELECTION_REQUEST || type == GDK_SELECTION_CLEAR
        || type == GDK_PROPERTY_NOTIFY || type == GDK_OWNER_CHANGE;
}

// Waits for the read while handling only the selection's own events: nothing else of the toolkit runs
// meanwhile (no input, no idle work, no posted calls), and the other events keep their order for the loop.
bool Await(const std::shared_ptr<PendingRead>& read)
{
    GdkDisplay* display = gdk_display_get_default();
    std::vector<GdkEvent*> held;
    gint64 end = g_get_monotonic_time() + kReadTimeout;
    while (!read->done && g_get_monotonic_time() < end) {
        GdkEvent* event = gdk_display_get_event(display);
        if (!event) {
            g_usleep(1000);
            continue;
        }
        if (IsSelectionEvent(event->type)) {
            gtk_main_do_event(event);
            gdk_event_free(event);
        } else {
            held.push_back(event);
        }
    }
    for (GdkEvent* event : held) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
    return read->done && read->found;
}

void ReceiveContents(GtkClipboard*, GtkSelectionData* selection, gpointer data)
{
    std::unique_ptr<ReadRequest> request(static_cast<ReadRequest*>(data));
    PendingRead& read = *request->read;
    read.done = true;
    gint length = 0;
    const guchar* bytes = selection ? gtk_selection_data_get_data_with_length(selection, &length) : nullptr;
    read.found = bytes && length >= 0;
    if (read.found)
        read.data.assign(reinterpret_cast<const char*>(bytes), size_t(length));
}

void ReceiveText(GtkClipboard*, const gchar* text, gpointer data)
{
    std::unique_ptr<ReadRequest> request(static_cast<ReadRequest*>(data));
    PendingRead& read = *request->read;
    read.done = true;
    read.found = text != nullptr;
    if (text)
        read.data = text;
}

void ReceiveTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer data)
{
    std::unique_ptr<ReadRequest> request(static_cast<ReadRequest*>(data));
    PendingRead& read = *request->read;
    read.done = true;
    read.found = atoms != nullptr;
    for (gint i = 0; atoms && i < count; ++i) {
        gchar* name = gdk_atom_name(atoms[i]);
        read.data += name;
        read.data += '\n';
        g_free(name);
    }
}

GtkClipboard* Clipboard()
{
    GdkDisplay* display = gdk_display_get_default();
    return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

uint64_t g_clipboardChanges = 0;

void CountOwnerChange(GtkClipboard*, GdkEvent*, gpointer)
{
    ++g_clipboardChanges;
}

// Another client's taking of the clipboard is counted from the first use on.
void WatchOwnerChanges(GtkClipboard* clipboard)
{
    static GtkClipboard* watched = nullptr;
    if (!clipboard || watched == clipboard)
        return;
    watched = clipboard;
    g_signal_connect(clipboard, "owner-change", G_CALLBACK(CountOwnerChange), nullptr);
}

// The forms the clipboard was taken with, kept until another owner takes it.
struct OwnedContent {
    std::vector<gui_clipboard_item> items;
};

void ServeContent(GtkClipboard*, GtkSelectionData* selection, guint index, gpointer data)
{
    auto* content = static_cast<OwnedContent*>(data);
    if (index >= content->items.size())
        return;
    const gui_clipboard_item& item = content->items[index];
    gtk_selection_data_set(selection, gdk_atom_intern(item.format.c_str(), FALSE), 8,
        reinterpret_cast<const guchar*>(item.data.data()), gint(item.data.size()));
}

void ForgetContent(GtkClipboard*, gpointer data)
{
    delete static_cast<OwnedContent*>(data);
}

} // namespace

bool gui_clipboard_set(const std::vector<gui_clipboard_item>& items)
{
    GtkClipboard* clipboard = Clipboard();
    WatchOwnerChanges(clipboard);
    ++g_clipboardChanges;
    if (!clipboard) {
        gui_app::report_error("Clipboard copy failed: no display.");
        return false;
    }
    std::vector<GtkTargetEntry> targets;
    for (size_t index = 0; index < items.size(); ++index)
        targets.push_back({ const_cast<gchar*>(items[index].format.c_str()), 0, guint(index) });
    auto* content = new OwnedContent { items };
    // The target names point into the copy the clipboard keeps.
    for (size_t index = 0; index < targets.size(); ++index)
        targets[index].target = const_cast<gchar*>(content->items[index].format.c_str());
    if (!gtk_clipboard_set_with_data(
            clipboard, targets.data(), guint(targets.size()), ServeContent, ForgetContent, content)) {
        delete content;
        gui_app::report_error("Clipboard copy failed: the clipboard could not be taken.");
        return false;
    }
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return true;
}

bool gui_clipboard_get(const std::string& format, std::string& data)
{
    GtkClipboard* clipboard = Clipboard();
    WatchOwnerChanges(clipboard);
    if (!clipboard) {
        gui_app::report_error("Clipboard paste failed: no display.");
        return false;
    }
    auto read = std::make_shared<PendingRead>();
    gtk_clipboard_request_contents(
        clipboard, gdk_atom_intern(format.c_str(), FALSE), ReceiveContents, new ReadRequest { read });
    if (!Await(read))
        return false;
    data = read->data;
    return true;
}

// One URI per line, each ended by CR LF as the format asks. A name that is no absolute path cannot be a file URI:
// it goes as a relative reference, which a reader takes back unchanged.
bool gui_clipboard_set_files(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        gchar* uri = g_path_is_absolute(path.c_str()) ? g_filename_to_uri(path.c_str(), nullptr, nullptr)
                                                      : g_uri_escape_string(path.c_str(), "/", FALSE);
        if (!uri) {
            gui_app::report_error("Clipboard copy failed: not a file name: " + path);
            return false;
        }
        list += uri;
        list += "\r\n";
        g_free(uri);
    }
    return gui_clipboard_set({ { "text/uri-list", list } });
}

std::vector<std::string> gui_clipboard_get_files()
{
    std::string list;
    if (!gui_clipboard_get("text/uri-list", list))
        return {};
    return gui_clipboard_files_of_uri_list(list);
}

std::vector<std::string> gui_clipboard_files_of_uri_list(const std::string& list)
{
    std::vector<std::string> paths;
    gchar** uris = g_uri_list_extract_uris(list.c_str());
    for (gchar** uri = uris; uri && *uri; ++uri) {
        gchar* scheme = g_uri_parse_scheme(*uri);
        gchar* path = nullptr;
        if (!scheme)
            path = g_uri_unescape_string(*uri, nullptr);
        else if (g_ascii_strcasecmp(scheme, "file") == 0)
            path = g_filename_from_uri(*uri, nullptr, nullptr);
        // Other schemes name nothing this process can open as a path.
        if (path)
            paths.push_back(path);
        g_free(path);
        g_free(scheme);
    }
    g_strfreev(uris);
    return paths;
}

void gui_clipboard_copy(const std::string& text)
{
    GtkClipboard* clipboard = Clipboard();
    if (!clipboard) {
        gui_app::report_error("Clipboard copy failed: no display.");
        return;
    }
    size_t length = strnlen(text.c_str(), text.size());
    gtk_clipboard_set_text(clipboard, text.c_str(), gint(length));
    // Other programs may ask for it after this process has gone.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

std::string gui_clipboard_paste()
{
    GtkClipboard* clipboard = Clipboard();
    if (!clipboard) {
        gui_app::report_error("Clipboard paste failed: no display.");
        return {};
    }
    auto read = std::make_shared<PendingRead>();
    gtk_clipboard_request_text(clipboard, ReceiveText, new ReadRequest { read });
    return Await(read) ? read->data : std::string();
}

bool gui_clipboard_formats(std::vector<std::string>& formats)
{
    formats.clear();
    GtkClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    WatchOwnerChanges(clipboard);
    auto read = std::make_shared<PendingRead>();
    gtk_clipboard_request_targets(clipboard, ReceiveTargets, new ReadRequest { read });
    if (!Await(read))
        return false;
    size_t start = 0;
    for (size_t end = read->data.find('\n'); end != std::string::npos; end = read->data.find('\n', start)) {
        formats.push_back(read->data.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool gui_clipboard_has_display()
{
    return Clipboard() != nullptr;
}

uint64_t gui_clipboard_change_count()
{
    WatchOwnerChanges(Clipboard());
    return g_clipboardChanges;
}

bool gui_clipboard_empty()
{
    // A content without a form: readers find nothing in any format.
    return gui_clipboard_set({ { "application/x-qen-empty", std::string() } });
}

} // namespace Toolkit
