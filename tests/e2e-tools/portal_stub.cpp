// A stand-in for the desktop's settings portal on a test's private session bus: it owns
// org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings at
// /org/freedesktop/portal/desktop with one setting, org.freedesktop.appearance color-scheme.
//
//   mirvolt-portal-stub [--color-scheme N] [--no-read-one] [--reply-delay MS]
//
// --color-scheme N   the setting's value at start (uint32); without it the key is absent
// --no-read-one      a portal older than ReadOne (interface version 1): only Read and ReadAll
// --reply-delay MS   answer each Read and ReadOne MS milliseconds after it arrives, as a portal
//                    that D-Bus starts on demand at login does
//
// Standard output, one line each: "ready" once the name is owned, "call METHOD NAMESPACE KEY"
// for every read, "answered METHOD" once a Read or ReadOne is answered, "changed N" /
// "removed" after a change has been emitted and flushed.
// Standard input, one command a line: "set N" changes the value and emits SettingChanged;
// "unset" removes the key (reads answer NotFound). The stub ends at the end of its input or when
// it loses the name, and uses the bus that DBUS_SESSION_BUS_ADDRESS names.
#include <gio/gio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kName = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

struct Stub {
  std::optional<std::uint32_t> value;
  bool readOne = true;
  guint replyDelayMs = 0;
  GDBusConnection* bus = nullptr;
  GMainLoop* loop = nullptr;
};

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// ReadAll's namespace patterns: an exact name, or a prefix ending in "*"; none at all is every
// namespace.
bool namespaceMatches(GVariant* patterns) {
  if (g_variant_n_children(patterns) == 0) return true;
  GVariantIter iter;
  g_variant_iter_init(&iter, patterns);
  const char* pattern = nullptr;
  while (g_variant_iter_next(&iter, "&s", &pattern)) {
    const std::string p(pattern);
    if (p.empty() || p == kNamespace) return true;
    if (p.back() == '*' && std::string(kNamespace).starts_with(p.substr(0, p.size() - 1)))
      return true;
  }
  return false;
}

// One Read or ReadOne, answered now or after the reply delay.
struct Read {
  Stub* stub;
  std::string method, ns, key;
  GDBusMethodInvocation* invocation;
};

void answer(Read* read) {
  const Stub& stub = *read->stub;
  const bool readOne = read->method == "ReadOne";
  GDBusMethodInvocation* invocation = read->invocation;
  if (readOne && !stub.readOne) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No such method \"ReadOne\"");
  } else if (!stub.value || read->ns != kNamespace || read->key != kKey) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
  } else {
    GVariant* value = g_variant_new_uint32(*stub.value);
    // Read boxes the value in one more variant than ReadOne does.
    if (!readOne) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }
  g_dbus_connection_flush_sync(stub.bus, nullptr, nullptr);
  say("answered " + read->method);
  delete read;
}

void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& stub = *static_cast<Stub*>(data);
  if (std::strcmp(method, "ReadAll") == 0) {
    GVariant* patterns = g_variant_get_child_value(parameters, 0);
    say("call ReadAll");
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    if (stub.value && namespaceMatches(patterns)) {
      GVariantBuilder one;
      g_variant_builder_init(&one, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&one, "{sv}", kKey, g_variant_new_uint32(*stub.value));
      g_variant_builder_add(&all, "{sa{sv}}", kNamespace, &one);
    }
    g_variant_unref(patterns);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
    return;
  }
  const char* ns = nullptr;
  const char* key = nullptr;
  g_variant_get(parameters, "(&s&s)", &ns, &key);
  say(std::string("call ") + method + " " + ns + " " + key);
  auto* read = new Read{&stub, method, ns, key, invocation};
  if (stub.replyDelayMs == 0) {
    answer(read);
    return;
  }
  g_timeout_add(
      stub.replyDelayMs,
      [](gpointer p) {
        answer(static_cast<Read*>(p));
        return G_SOURCE_REMOVE;
      },
      read);
}

GVariant* onGetProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                        GError** error, gpointer data) {
  const auto& stub = *static_cast<Stub*>(data);
  if (std::strcmp(name, "version") == 0) return g_variant_new_uint32(stub.readOne ? 2 : 1);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
  return nullptr;
}

void emit(Stub& stub) {
  GVariant* value = g_variant_new_uint32(stub.value.value_or(0));
  g_dbus_connection_emit_signal(stub.bus, nullptr, kPath, kInterface, "SettingChanged",
                                g_variant_new("(ssv)", kNamespace, kKey, value), nullptr);
  g_dbus_connection_flush_sync(stub.bus, nullptr, nullptr);
}

gboolean onInput(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& stub = *static_cast<Stub*>(data);
  gchar* raw = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &raw, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
  if (status != G_IO_STATUS_NORMAL) {
    g_main_loop_quit(stub.loop);
    return G_SOURCE_REMOVE;
  }
  std::string line(raw, length);
  g_free(raw);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.starts_with("set ")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(line.c_str() + 4, &end, 10);
    if (end && *end == '\0' && n <= UINT32_MAX) {
      stub.value = static_cast<std::uint32_t>(n);
      emit(stub);
      say("changed " + std::to_string(n));
      return G_SOURCE_CONTINUE;
    }
  } else if (line == "unset") {
    // The portal reports a removed key as a change to its default.
    stub.value.reset();
    emit(stub);
    say("removed");
    return G_SOURCE_CONTINUE;
  }
  say("bad command " + line);
  return G_SOURCE_CONTINUE;
}

void onNameAcquired(GDBusConnection*, const char*, gpointer) { say("ready"); }

void onNameLost(GDBusConnection*, const char*, gpointer data) {
  say("lost");
  g_main_loop_quit(static_cast<Stub*>(data)->loop);
}

}  // namespace

int main(int argc, char** argv) {
  Stub stub;
  for (int i = 1; i < argc; ++i) {
    const std::string arg(argv[i]);
    if (arg == "--no-read-one") {
      stub.readOne = false;
    } else if (arg == "--reply-delay" && i + 1 < argc) {
      stub.replyDelayMs = static_cast<guint>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--color-scheme" && i + 1 < argc) {
      stub.value = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: %s [--color-scheme N] [--no-read-one] [--reply-delay MS]\n",
                   argv[0]);
      return 2;
    }
  }
  GError* error = nullptr;
  stub.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!stub.bus) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (!node) {
    std::fprintf(stderr, "bad introspection data: %s\n", error->message);
    return 1;
  }
  const GDBusInterfaceVTable vtable{onCall, onGetProperty, nullptr, {}};
  if (!g_dbus_connection_register_object(stub.bus, kPath, node->interfaces[0], &vtable, &stub,
                                         nullptr, &error)) {
    std::fprintf(stderr, "cannot export %s: %s\n", kPath, error->message);
    return 1;
  }
  stub.loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(stub.bus, kName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, onNameAcquired,
                               onNameLost, &stub, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &stub);
  g_main_loop_run(stub.loop);
  g_io_channel_unref(input);
  g_dbus_node_info_unref(node);
  g_object_unref(stub.bus);
  return 0;
}
