// The common dialogs over GTK's file and colour choosers, the font families of Pango's font map and the modal
// section over the application's top-level windows.
#include "Toolkit/Dialogs.h"

#include "Toolkit/App.h"
#include "Toolkit/MessageBox.h"
#include "Toolkit/Painter.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Toolkit {

namespace {

// A text of the record file: one line, fields separated by tabs.
std::string DialogRecordText(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

std::string DialogTrim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The dialog goes away from the screen before the caller goes on.
void DestroyDialog(GtkWidget* dialog)
{
    gtk_widget_destroy(dialog);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

GtkWindow* ActiveTopLevel()
{
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* active = nullptr;
    for (GList* item = windows; item; item = item->next) {
        if (gtk_window_is_active(GTK_WINDOW(item->data))) {
            active = GTK_WINDOW(item->data);
            break;
        }
    }
    g_list_free(windows);
    return active;
}

// A dialog of the application is modal for all of its windows: event scripts of other windows must not run into a
// script that waits for the dialog.
void PrepareModal(GtkWidget* dialog)
{
    if (GtkWindow* parent = ActiveTopLevel())
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
}

GtkFileFilter* MakeFilter(const std::string& name, const std::string& patterns)
{
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name.c_str());
    for (const std::string& raw : gui_split_answer(patterns, ';')) {
        const std::string pattern = DialogTrim(raw);
        if (pattern.empty())
            continue;
        // "*.*" names every file on the desktops the filters come from, also those without an extension.
        gtk_file_filter_add_pattern(filter, pattern == "*.*" ? "*" : pattern.c_str());
    }
    return filter;
}

void ApplyInitialFile(GtkFileChooser* chooser, const gui_file_dialog& dialog)
{
    if (dialog.initial_file.empty())
        return;
    gchar* folder = g_path_get_dirname(dialog.initial_file.c_str());
    gchar* name = g_path_get_basename(dialog.initial_file.c_str());
    if (dialog.save) {
        if (g_path_is_absolute(dialog.initial_file.c_str()))
            gtk_file_chooser_set_current_folder(chooser, folder);
        gtk_file_chooser_set_current_name(chooser, name);
    } else if (g_path_is_absolute(dialog.initial_file.c_str())) {
        if (g_file_test(dialog.initial_file.c_str(), G_FILE_TEST_EXISTS))
            gtk_file_chooser_set_filename(chooser, dialog.initial_file.c_str());
        else
            gtk_file_chooser_set_current_folder(chooser, folder);
    }
    g_free(folder);
    g_free(name);
}

std::string FileDialogRecord(const gui_file_dialog& dialog)
{
    std::string filters;
    for (const auto& [name, patterns] : dialog.filters)
        filters += (filters.empty() ? "" : "|") + name + "|" + patterns;
    return std::string(dialog.save ? "save-file-dialog" : "open-file-dialog")
        + "\ttitle=" + DialogRecordText(dialog.title) + "\tfilters=" + DialogRecordText(filters)
        + "\tindex=" + std::to_string(dialog.filter_index) + "\tinitial=" + DialogRecordText(dialog.initial_file)
        + "\tflags=" + (dialog.multiple ? "multiple" : "none");
}

bool AnsweredFileDialog(const gui_file_dialog& dialog, std::vector<std::string>& paths)
{
    std::string line;
    gui_dialog_next_answer(line);
    const bool chosen = !line.empty() && line != "cancel";
    if (chosen) {
        for (const std::string& path : gui_split_answer(line, '|'))
            if (!path.empty())
                paths.push_back(path);
        // One path only where the dialog lets the user choose one.
        if (!dialog.multiple && paths.size() > 1)
            paths.resize(1);
    }
    gui_dialog_record(FileDialogRecord(dialog) + "\tanswer=" + DialogRecordText(chosen ? line : "cancel"));
    return chosen && !paths.empty();
}

bool AnsweredColorDialog(gui_color& color)
{
    std::string line;
    gui_dialog_next_answer(line);
    const std::string start = std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b);
    std::vector<std::string> parts = gui_split_answer(line, ',');
    bool chosen = parts.size() == 3;
    int channels[3] = {};
    for (size_t i = 0; chosen && i < 3; ++i) {
        const std::string part = DialogTrim(parts[i]);
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        chosen = !part.empty() && end && *end == '\0' && value >= 0 && value <= 255;
        channels[i] = int(value);
    }
    gui_dialog_record("color-dialog\tstart=" + start + "\tanswer=" + DialogRecordText(chosen ? line : "cancel"));
    if (!chosen)
        return false;
    color = gui_color(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), 255);
    return true;
}

uint8_t ColorByte(double channel)
{
    return uint8_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
}

// The state of the modal section.
struct ModalState {
    std::vector<GtkWidget*> disabled;
    GtkWindow* saved = nullptr;
    bool hasSaved = false;
};

ModalState& ModalSectionState()
{
    static ModalState state;
    return state;
}

void ForgetWidget(gpointer data, GObject* gone)
{
    auto* state = static_cast<ModalState*>(data);
    std::erase(state->disabled, reinterpret_cast<GtkWidget*>(gone));
    if (state->saved == reinterpret_cast<GtkWindow*>(gone))
        state->saved = nullptr;
}

} // namespace

std::vector<std::string> gui_split_answer(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool gui_show_file_dialog(const gui_file_dialog& dialog, std::vector<std::string>& paths)
{
    paths.clear();
    if (gui_dialog_test_mode())
        return AnsweredFileDialog(dialog, paths);
    if (!gdk_display_get_default())
        return false;
    const GtkFileChooserAction action = dialog.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* widget = gtk_file_chooser_dialog_new(dialog.title.c_str(), nullptr, action, "_Cancel",
        GTK_RESPONSE_CANCEL, dialog.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_select_multiple(chooser, dialog.multiple && !dialog.save);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    std::vector<GtkFileFilter*> filters;
    for (const auto& [name, patterns] : dialog.filters) {
        GtkFileFilter* filter = MakeFilter(name, patterns);
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    if (dialog.filter_index >= 1 && size_t(dialog.filter_index) <= filters.size())
        gtk_file_chooser_set_filter(chooser, filters[size_t(dialog.filter_index) - 1]);
    ApplyInitialFile(chooser, dialog);
    PrepareModal(widget);
    const gint response = gtk_dialog_run(GTK_DIALOG(widget));
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        for (GSList* item = names; item; item = item->next) {
            paths.push_back(static_cast<const char*>(item->data));
            g_free(item->data);
        }
        g_slist_free(names);
    }
    DestroyDialog(widget);
    return response == GTK_RESPONSE_ACCEPT && !paths.empty();
}

bool gui_show_color_dialog(gui_color& color)
{
    if (gui_dialog_test_mode())
        return AnsweredColorDialog(color);
    if (!gdk_display_get_default())
        return false;
    GtkWidget* widget = gtk_color_chooser_dialog_new("Color", nullptr);
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(widget);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    const GdkRGBA start { color.r / 255.0, color.g / 255.0, color.b / 255.0, 1.0 };
    gtk_color_chooser_set_rgba(chooser, &start);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
    PrepareModal(widget);
    const gint response = gtk_dialog_run(GTK_DIALOG(widget));
    GdkRGBA chosen {};
    gtk_color_chooser_get_rgba(chooser, &chosen);
    DestroyDialog(widget);
    if (response != GTK_RESPONSE_OK)
        return false;
    color = gui_color(ColorByte(chosen.red), ColorByte(chosen.green), ColorByte(chosen.blue), 255);
    return true;
}

gui_size gui_measure_text(gui_font* font, const std::string& text, int32_t width)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* context = cairo_create(surface);
    gui_size size(0, 0);
    {
        gui_paint_event event;
        event.device_context = context;
        gui_painter painter(event);
        painter.set_font(font);
        size = painter.measure_text(text, width);
    }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return size;
}

std::vector<std::string> gui_font_families()
{
    std::vector<std::string> names;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (!map)
        return names;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    for (int i = 0; i < count; ++i)
        names.push_back(pango_font_family_get_name(families[i]));
    g_free(families);
    return names;
}

void gui_modal_begin()
{
    if (!gdk_display_get_default())
        return;
    ModalState& state = ModalSectionState();
    GList* windows = gtk_window_list_toplevels();
    if (!state.hasSaved) {
        state.hasSaved = true;
        state.saved = nullptr;
        for (GList* item = windows; item; item = item->next) {
            if (gtk_window_is_active(GTK_WINDOW(item->data))) {
                state.saved = GTK_WINDOW(item->data);
                g_object_weak_ref(G_OBJECT(state.saved), ForgetWidget, &state);
                break;
            }
        }
    }
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (!gtk_widget_get_sensitive(window))
            continue;
        gtk_widget_set_sensitive(window, FALSE);
        g_object_weak_ref(G_OBJECT(window), ForgetWidget, &state);
        state.disabled.push_back(window);
    }
    g_list_free(windows);
}

void gui_modal_end()
{
    ModalState& state = ModalSectionState();
    for (GtkWidget* window : state.disabled) {
        g_object_weak_unref(G_OBJECT(window), ForgetWidget, &state);
        gtk_widget_set_sensitive(window, TRUE);
    }
    state.disabled.clear();
    if (state.hasSaved) {
        if (state.saved) {
            g_object_weak_unref(G_OBJECT(state.saved), ForgetWidget, &state);
            gtk_window_present(state.saved);
        }
        state.saved = nullptr;
        state.hasSaved = false;
    }
}

} // namespace Toolkit
