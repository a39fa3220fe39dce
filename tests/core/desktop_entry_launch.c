/* Reads a desktop entry with GLib's own parser and starts it the way a
 * desktop's session starts an autostart entry.  Prints the command line
 * GLib read; exit 0 once the program was started, 2 when GLib refuses the
 * entry, 3 when the start fails, 64 on a wrong call. */
#include <gio/gdesktopappinfo.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.desktop\n", argv[0]);
        return 64;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(argv[1]);
    if (!info) {
        fprintf(stderr, "GLib refused the entry\n");
        return 2;
    }
    printf("%s\n", g_app_info_get_commandline(G_APP_INFO(info)));
    fflush(stdout);
    GError* err = NULL;
    const gboolean started = g_app_info_launch(G_APP_INFO(info), NULL, NULL, &err);
    if (!started) fprintf(stderr, "the start failed: %s\n", err ? err->message : "no reason given");
    if (err) g_error_free(err);
    g_object_unref(info);
    return started ? 0 : 3;
}
