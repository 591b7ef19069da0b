/* The engine floor: the least a GTK 3 + WebKitGTK 4.1 program does to show Mirvolt's host page
 * and its dashboard frame. It reads the host page's files (a built dist folder, given as the
 * only argument) into memory at start, serves them from the custom scheme mirvolt://localhost/
 * and opens one 1200x800 window with one web view on the default web context. Nothing else:
 * no menu, no bridge, no policies, no persistent cookie store. bench/startup.mjs measures it
 * beside Mirvolt; the distance between the two is Mirvolt's own start-up cost.
 *
 *   engine_floor [--cache-model viewer|document-browser|web-browser]
 *                [--hardware-acceleration always|never] [--memory-limit MIB] DIST_DIR
 *
 * The options set the engine's tunables, so that a Mirvolt build with a setting is measured
 * beside the floor with the same one; without them the engine's defaults apply. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static GHashTable *files; /* "/index.html" -> GBytes */

/* The same start-up trace as Mirvolt's (MIRVOLT_TRACE_STARTUP=1: "mirvolt: trace NS STEP" lines
 * on stderr), so the benchmark can set the floor's steps beside Mirvolt's. */
static void trace(const char *step) {
  static int on = -1;
  if (on < 0) on = g_strcmp0(getenv("MIRVOLT_TRACE_STARTUP"), "1") == 0;
  if (!on) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[128];
  int n = snprintf(line, sizeof line, "mirvolt: trace %lld %s\n",
                   (long long)now.tv_sec * 1000000000LL + now.tv_nsec, step);
  if (n > 0 && write(STDERR_FILENO, line, (size_t)n) < 0) return;
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_COMMITTED) trace("host-page-committed");
  if (event == WEBKIT_LOAD_FINISHED) trace("host-page-loaded");
}

static void read_tree(const char *root, const char *rel) {
  char *dir_path = g_build_filename(root, rel, NULL);
  GDir *dir = g_dir_open(dir_path, 0, NULL);
  if (dir) {
    const char *name;
    while ((name = g_dir_read_name(dir))) {
      char *child_rel = g_build_filename(rel, name, NULL);
      char *child = g_build_filename(root, child_rel, NULL);
      if (g_file_test(child, G_FILE_TEST_IS_DIR)) {
        read_tree(root, child_rel);
      } else {
        char *data;
        gsize size;
        if (g_file_get_contents(child, &data, &size, NULL))
          g_hash_table_insert(files, g_strconcat("/", child_rel, NULL),
                              g_bytes_new_take(data, size));
      }
      g_free(child);
      g_free(child_rel);
    }
    g_dir_close(dir);
  }
  g_free(dir_path);
}

static const char *media_type(const char *path) {
  if (g_str_has_suffix(path, ".html")) return "text/html";
  if (g_str_has_suffix(path, ".js")) return "text/javascript";
  if (g_str_has_suffix(path, ".css")) return "text/css";
  return "application/octet-stream";
}

static void on_request(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (!path || !*path || strcmp(path, "/") == 0) path = "/index.html";
  GBytes *bytes = g_hash_table_lookup(files, path);
  if (!bytes) {
    GError *error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream *stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, (gint64)g_bytes_get_size(bytes),
                                   media_type(path));
  g_object_unref(stream);
}

static int usage(void) {
  g_printerr(
      "usage: engine_floor [--cache-model viewer|document-browser|web-browser] "
      "[--hardware-acceleration always|never] [--memory-limit MIB] DIST_DIR\n");
  return 2;
}

int main(int argc, char **argv) {
  const char *cache_model = NULL, *acceleration = NULL, *dist = NULL;
  guint memory_limit = 0;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--cache-model") == 0 && i + 1 < argc)
      cache_model = argv[++i];
    else if (strcmp(argv[i], "--hardware-acceleration") == 0 && i + 1 < argc)
      acceleration = argv[++i];
    else if (strcmp(argv[i], "--memory-limit") == 0 && i + 1 < argc)
      memory_limit = (guint)atoi(argv[++i]);
    else if (!dist && argv[i][0] != '-')
      dist = argv[i];
    else
      return usage();
  }
  if (!dist) return usage();
  trace("main");
  gtk_init(NULL, NULL);
  trace("gtk-init");
  files = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, (GDestroyNotify)g_bytes_unref);
  read_tree(dist, "");
  if (!g_hash_table_contains(files, "/index.html")) {
    g_printerr("engine_floor: no index.html in %s\n", dist);
    return 2;
  }

  WebKitWebContext *context;
  if (memory_limit) {
    WebKitMemoryPressureSettings *pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, memory_limit);
    context = g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, NULL);
    webkit_memory_pressure_settings_free(pressure);
  } else {
    context = webkit_web_context_get_default();
  }
  if (cache_model) {
    if (strcmp(cache_model, "viewer") == 0)
      webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    else if (strcmp(cache_model, "document-browser") == 0)
      webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    else if (strcmp(cache_model, "web-browser") == 0)
      webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    else
      return usage();
  }
  webkit_web_context_register_uri_scheme(context, "mirvolt", on_request, NULL, NULL);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "mirvolt");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "mirvolt");
  trace("web-context");

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Engine floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  WebKitSettings *settings = webkit_settings_new();
  if (acceleration) {
    if (strcmp(acceleration, "always") == 0)
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    else if (strcmp(acceleration, "never") == 0)
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    else
      return usage();
  }
  GtkWidget *view =
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, NULL);
  g_object_unref(settings);
  trace("web-view");
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "mirvolt://localhost/");
  trace("load-started");
  gtk_widget_show_all(window);
  trace("window-shown");
  gtk_main();
  return 0;
}
