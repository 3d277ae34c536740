// Clipboard text round trips, checked against another X client (xclip).
#include "Toolkit/Clipboard.h"

#include "Toolkit/Gtk/GtkSupport.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

bool HaveXclip()
{
    return g_find_program_in_path("xclip") != nullptr;
}

// What xclip reads from the clipboard; the loop runs meanwhile, since this process serves the selection.
std::string ReadWithXclip(const char* format = "UTF8_STRING")
{
    const char* argv[] = { "xclip", "-selection", "clipboard", "-t", format, "-o", nullptr };
    GPid pid;
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid, nullptr, &out,
            nullptr, nullptr))
        return "<spawn failed>";
    bool done = false;
    g_child_watch_add(
        pid,
        [](GPid p, gint, gpointer flag) {
            *static_cast<bool*>(flag) = true;
            g_spawn_close_pid(p);
        },
        &done);
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done && g_get_monotonic_time() < end)
        g_main_context_iteration(nullptr, FALSE);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(out);
    return text;
}

// Another client takes the clipboard with this text and serves it in the background; its output must not
// hold the test's own output open.
void WriteWithXclip(const std::string& text, const std::string& format = "UTF8_STRING")
{
    std::string command = "xclip -loops 2 -selection clipboard -t " + format + " -i >/dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::fwrite(text.data(), 1, text.size(), pipe);
    pclose(pipe);
}

class Clipboard : public testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        if (!HaveXclip())
            GTEST_SKIP() << "xclip missing";
    }
};

} // namespace

// One test only: test processes run in parallel and would take the one clipboard from each other.
TEST_F(Clipboard, RoundTripsWithAnotherClient)
{
    const std::string texts[] = { "ab", "héllo ✓ 😀", "two\nlines" };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        gui_clipboard_copy(text);
        EXPECT_EQ(ReadWithXclip(), text);
        EXPECT_EQ(gui_clipboard_paste(), text);
    }

    // Empty text pastes empty, and a text ends at a zero byte.
    gui_clipboard_copy("");
    EXPECT_EQ(gui_clipboard_paste(), "");
    gui_clipboard_copy(std::string("ab\0cd", 5));
    EXPECT_EQ(gui_clipboard_paste(), "ab");

    // What another client placed.
    WriteWithXclip("from outside ✓");
    // The other client takes the selection a moment after it read its input.
    std::string pasted;
    for (int i = 0; i < 50 && pasted != "from outside ✓"; ++i) {
        g_usleep(100000);
        pasted = gui_clipboard_paste();
    }
    EXPECT_EQ(pasted, "from outside ✓");
    // Taking the clipboard back ends the other client.
    gui_clipboard_copy("done");

    // File lists as URIs, one per line.
    ASSERT_TRUE(gui_clipboard_set_files({ "/tmp/a file.txt", "/tmp/ü.png" }));
    EXPECT_EQ(ReadWithXclip("text/uri-list"), "file:///tmp/a%20file.txt\r\nfile:///tmp/%C3%BC.png\r\n");
    EXPECT_EQ(gui_clipboard_get_files(), (std::vector<std::string> { "/tmp/a file.txt", "/tmp/ü.png" }));

    // Binary forms keep every byte, zero bytes included; a format the clipboard lacks gives nothing.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    ASSERT_TRUE(gui_clipboard_set({ { "image/png", png }, { "application/x-qen-data", "private" } }));
    EXPECT_EQ(ReadWithXclip("image/png"), png);
    std::string data;
    EXPECT_TRUE(gui_clipboard_get("application/x-qen-data", data));
    EXPECT_EQ(data, "private");
    EXPECT_FALSE(gui_clipboard_get("application/x-missing", data));

    WriteWithXclip("outside data", "application/x-qen-data");
    data.clear();
    for (int i = 0; i < 50 && data != "outside data"; ++i) {
        g_usleep(100000);
        gui_clipboard_get("application/x-qen-data", data);
    }
    EXPECT_EQ(data, "outside data");
    gui_clipboard_copy("done");

    // An owner that never answers: reads give up after a short wait with nothing, and no event of the
    // toolkit is dispatched meanwhile.
    const char* argv[] = { "xclip", "-quiet", "-selection", "clipboard", "-i", nullptr };
    GPid owner;
    gint in = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
        &owner, &in, nullptr, nullptr, nullptr));
    ASSERT_EQ(write(in, "stalled", 7), 7);
    close(in);
    std::string owned;
    for (int i = 0; i < 50 && owned != "stalled"; ++i) {
        g_usleep(100000);
        owned = gui_clipboard_paste();
    }
    ASSERT_EQ(owned, "stalled");
    kill(owner, SIGSTOP);
    bool idled = false;
    guint idle = g_idle_add(
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_CONTINUE;
        },
        &idled);
    gint64 start = g_get_monotonic_time();
    EXPECT_EQ(gui_clipboard_paste(), "");
    EXPECT_FALSE(gui_clipboard_get("UTF8_STRING", data));
    // About a second each; far below the minutes a blocking read waits.
    EXPECT_LT(g_get_monotonic_time() - start, 20 * G_USEC_PER_SEC);
    EXPECT_FALSE(idled);
    g_source_remove(idle);
    kill(owner, SIGCONT);
    kill(owner, SIGTERM);
    waitpid(owner, nullptr, 0);
    g_spawn_close_pid(owner);
    gui_clipboard_copy("done");
}
