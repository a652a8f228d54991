/*
 * Runs the app on GTK and WebKitGTK: run() creates one web view per window spec, serves the app's
 * custom scheme through serveAsset and hands bridge posts to the host's bridge callback. Toolkit
 * objects and pointers to the context and services sit in a shared State that every C callback
 * receives as user data. Callbacks run on the GTK main loop, and work from other threads, such as
 * bridge replies and notification activations, comes back through dispatch(). Navigation and
 * browser permission requests are decided by the page policy, with web addresses handed to the
 * desktop's default handler.
 */
#include "gtk/gtk_platform.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <webkit2/webkit2.h>

#include <chrono>
#include <vector>

#include "app_context.h"
#include "asset_server.h"
#include "bridge_request.h"
#include "gtk/libnotify_backend.h"
#include "page_source.h"
#include "permission_policy.h"

namespace quandel::desktop {
namespace {

// Adapts one GTK toplevel and its web view to the Window interface without owning either widget;
// the platform destroys these wrappers when a window is destroyed.
class GtkHostWindow final : public Window {
 public:
  GtkHostWindow(std::string label, GtkWindow* window, WebKitWebView* view)
      : label_(std::move(label)), window_(window), view_(view) {}

  std::string label() const override { return label_; }
  bool hasWebView() const override { return view_ != nullptr; }
  void unminimize() override { gtk_window_deiconify(window_); }
  void show() override { gtk_widget_show(GTK_WIDGET(window_)); }
  // Presents the window with the X11 server time when available, then moves keyboard focus into
  // the web view so the page receives key presses.
  void focus() override {
    gtk_window_present_with_time(window_, userTime());
    if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
  }
  void minimize() override { gtk_window_iconify(window_); }
  void close() override { gtk_window_close(window_); }
  void evaluateScript(const std::string& script) override {
    if (!view_) return;
    // No callback is passed, so the script's result and any exception are discarded.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  WebKitWebView* view() const { return view_; }

 private:
  // Window managers refuse activation requests without a current timestamp (focus stealing
  // prevention); on X11 the server's own time counts as the user's latest action.
  guint32 userTime() const {
#ifdef GDK_WINDOWING_X11
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    if (native && GDK_IS_X11_WINDOW(native)) return gdk_x11_get_server_time(native);
#endif
    return GDK_CURRENT_TIME;
  }

  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
};

}  // namespace

// Shared by the platform and every C callback; context and services are set by run() before any
// view exists, and owner lets callbacks reach dispatch().
struct GtkPlatform::State {
  std::unique_ptr<LibnotifyBackend> notifications;
  std::vector<std::unique_ptr<GtkHostWindow>> windows;
  const AppContext* context = nullptr;
  const HostServices* services = nullptr;
  std::chrono::steady_clock::time_point started;
  GtkPlatform* owner = nullptr;
};

// The notification backend hands activations back through this platform's dispatch, so its handler
// runs on the GTK main loop.
GtkPlatform::GtkPlatform(const std::string& appName) : state_(std::make_unique<State>()) {
  state_->owner = this;
  state_->notifications = std::make_unique<LibnotifyBackend>(
      appName, [this](std::function<void()> work) { dispatch(std::move(work)); });
}

// Destroying the state also destroys the notification backend, which stops and joins its worker
// thread.
GtkPlatform::~GtkPlatform() = default;

void GtkPlatform::dispatch(std::function<void()> work) {
  // The job stays on the heap until GLib's destroy notify deletes it; the idle source runs it once
  // on the main loop and then removes itself, so this may be called from any thread.
  auto* job = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Linear search by label, first match; nullptr before run() has built windows and after a destroy
// handler has cleared the list.
Window* GtkPlatform::findWindow(std::string_view label) {
  for (auto& window : state_->windows) {
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

NotificationBackend& GtkPlatform::notifications() { return *state_->notifications; }

// Nullopt when the XDG data directory is empty; otherwise base /data and identifier x give
// /data/x.
std::optional<std::string> GtkPlatform::dataDirectory(const std::string& identifier) const {
  const char* base = g_get_user_data_dir();
  if (!base || !*base) return std::nullopt;
  return std::string(base) + "/" + identifier;
}

namespace {

std::string currentPageUri(WebKitWebView* view) {
  // Empty string while the view has no URI yet, so the policy checks see no page.
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

void finishRequest(WebKitURISchemeRequest* request, const AssetResponse& response) {
  const auto size = static_cast<gint64>(response.body.size());
  // g_bytes_new copies the body, so the response may go away once this returns; the stream keeps
  // its own reference to the bytes.
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.contentType.c_str());
  // An explicit header: without it WebAssembly streaming compilation refuses the module.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", response.contentType.c_str());
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

// Bridge replies are JSON readable by the page's origin under CORS and never cached, so a repeated
// post always reaches the commands.
AssetResponse bridgeAnswer(int status, std::string reply, const std::string& pageOrigin) {
  AssetResponse response;
  response.status = status;
  response.body = std::move(reply);
  response.contentType = "application/json; charset=utf-8";
  response.headers = {{"Access-Control-Allow-Origin", pageOrigin}, {"Cache-Control", "no-store"}};
  return response;
}

// The request body, or nullopt when it is missing or larger than the bridge takes.
std::optional<std::string> readBody(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return std::nullopt;
  std::string text;
  char buffer[16384];
  gssize read = 0;
  // The size check runs before each append, so text can overshoot the limit by at most one 16 KiB
  // buffer before reading stops; that overshoot or a read error then gives nullopt.
  while ((read = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr)) > 0 &&
         text.size() <= kBridgeMessageLimit) {
    text.append(buffer, static_cast<std::size_t>(read));
  }
  g_object_unref(body);
  if (read < 0 || text.size() > kBridgeMessageLimit) return std::nullopt;
  return text;
}

// A bridge message posted by the page: handed to the commands, answered when they reply (on any
// thread; the answer goes out on the main loop).
void serveBridge(WebKitURISchemeRequest* request, GtkPlatform::State* state) {
  const std::string& pageOrigin = state->context->pages.origin;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  GtkHostWindow* window = nullptr;
  // The posting window is found by its web view; a view no window owns leaves window null and the
  // request is refused.
  for (auto& candidate : state->windows) {
    if (candidate->view() == view) window = candidate.get();
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // readBody runs only when the window exists and acceptsBridgeRequest passes, so a refused post's
  // body is never read.
  const std::optional<std::string> message =
      window && acceptsBridgeRequest(method ? method : "", uri ? uri : "",
                                     state->context->bridgeUrl, currentPageUri(view), pageOrigin)
          ? readBody(request)
          : std::nullopt;
  if (!message) {
    finishRequest(request,
                  bridgeAnswer(403,
                               R"({"ok":false,"error":"Diese Seite darf das Quandel-Programm )"
                               R"(nicht aufrufen."})",
                               pageOrigin));
    return;
  }
  // The extra reference keeps the request alive until the reply arrives; the dispatched job
  // finishes it and drops that reference on the main loop.
  g_object_ref(request);
  GtkPlatform* platform = state->owner;
  state->services->bridge(window->label(), *message,
                          [platform, request, pageOrigin](std::string reply) {
                            platform->dispatch([request, pageOrigin, reply = std::move(reply)] {
                              finishRequest(request, bridgeAnswer(200, reply, pageOrigin));
                              g_object_unref(request);
                            });
                          });
}

// Handler for every request on the app's scheme; data is the State registered in run().
void serveAsset(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin = state->context->origin();
  // Bridge posts are checked first and take their own path; everything else is served as an asset.
  if (isBridgeRequest(uri, origin)) {
    serveBridge(request, state);
    return;
  }
  AssetResponse response;
  // The URI must be the origin itself or lie below origin plus a slash: for origin O, 'O' and
  // 'O/index.html' pass, while 'Oextra/x' gets a plain 404.
  if (uri != origin && !uri.starts_with(origin + "/")) {
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "Unbekannte Adresse.";
  } else {
    response = state->services->assets->serve(uri);
  }
  finishRequest(request, response);
}

// Pages of the private origin stay in the view; web addresses open in the user's browser.
gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // FALSE leaves every other decision type to WebKit's default handling.
    return FALSE;
  }
  auto* navigation = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
  const std::string uri = target ? target : "";
  const bool internal = isOnOrigin(uri, state->context->pages.origin) || uri == "about:blank";
  // Only plain navigations to the private origin or about:blank stay in the view; a new-window
  // request is ignored even for an internal address.
  if (internal && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Ignored targets with a web or mailto scheme go to the desktop's default handler; any other
  // scheme is dropped silently.
  if (uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:")) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    gtk_show_uri_on_window(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, uri.c_str(),
                           GDK_CURRENT_TIME, nullptr);
  }
  return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  // Reports the milliseconds since run() started on every finished load, not only the first;
  // without an onPageLoaded callback nothing happens.
  if (event != WEBKIT_LOAD_FINISHED || !state->services->onPageLoaded) return;
  state->services->onPageLoaded(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - state->started)
          .count());
}

// Decodes PNG bytes into a new pixbuf reference owned by the caller, or nullptr when the data does
// not decode.
GdkPixbuf* pixbufFromPng(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns its pixbuf, so it is referenced before the loader is released below.
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    // The failure path closes the loader too, so it is closed before being released either way.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

// The application icon in every bundled size; the window manager picks the one it needs.
void setWindowIcons(GtkWindow* window, const std::vector<std::string>& pngs) {
  GList* icons = nullptr;
  for (const std::string& png : pngs) {
    if (GdkPixbuf* pixbuf = pixbufFromPng(png)) icons = g_list_append(icons, pixbuf);
  }
  if (icons) gtk_window_set_icon_list(window, icons);
  // gtk_window_set_icon_list takes its own references, so the list's are dropped here; PNGs that
  // fail to decode are skipped, and if none decodes no icon list is set.
  g_list_free_full(icons, g_object_unref);
}

// Camera, microphone and the rest of what a page may ask the browser view for. Unhandled
// requests would be refused by WebKit as well; here the policy decides, without a dialog.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  const std::string page = currentPageUri(view);
  const std::string& origin = state->context->pages.origin;
  const auto allowed = [&](PageCapability capability) {
    return allowsCapability(capability, page, origin);
  };
  bool allow = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    const bool display = webkit_user_media_permission_is_for_display_device(media);
    // A media request needs at least one device kind and every kind it names must be allowed:
    // audio plus video with the camera refused denies both.
    allow = (audio || video || display) && (!audio || allowed(PageCapability::kMicrophone)) &&
            (!video || allowed(PageCapability::kCamera)) &&
            (!display || allowed(PageCapability::kScreenCapture));
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    allow = allowed(PageCapability::kDeviceList);
  } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    allow = allowed(PageCapability::kNotifications);
  } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    allow = allowed(PageCapability::kClipboardRead);
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    allow = allowed(PageCapability::kGeolocation);
  } else {
    allow = allowed(PageCapability::kOther);
  }
  if (allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  // Always TRUE, so WebKit applies no default of its own to a request handled here.
  return TRUE;
}

// The page's Permissions API answers what the policy above would decide.
gboolean onQueryPermissionState(WebKitWebView* view, WebKitPermissionStateQuery* query,
                                gpointer data) {
  auto* state = static_cast<GtkPlatform::State*>(data);
  const auto capability =
      capabilityForPermissionName(webkit_permission_state_query_get_name(query));
  // Names without a mapped capability return FALSE and keep WebKit's own answer.
  if (!capability) return FALSE;
  const bool allow =
      allowsCapability(*capability, currentPageUri(view), state->context->pages.origin);
  webkit_permission_state_query_finish(
      query, allow ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

WebKitWebContext* createWebContext(const AppContext& context, const std::string* dataDir,
                                   const std::string* cacheDir) {
  // A fixed profile directory: an ephemeral one silently loses storage and denies notifications.
  if (dataDir && cacheDir && g_mkdir_with_parents(dataDir->c_str(), 0700) == 0 &&
      g_mkdir_with_parents(cacheDir->c_str(), 0700) == 0) {
    // Both directories must exist, created owner-only with mode 0700; if either path is missing or
    // cannot be created, the default context below is used instead.
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", dataDir->c_str(),
                                        "base-cache-directory", cacheDir->c_str(), nullptr);
    WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return web;
  }
  (void)context;
  return webkit_web_context_new();
}

}  // namespace

// Returns an error text when no display is available, otherwise nullopt once the main loop has
// ended.
std::optional<std::string> GtkPlatform::run(const AppContext& context, const HostServices& services,
                                            const std::function<void()>& setup) {
  state_->started = std::chrono::steady_clock::now();
  if (!gtk_init_check(nullptr, nullptr)) {
    return "Keine grafische Oberfläche gefunden. Starte Quandel in einer Desktop-Sitzung "
           "(DISPLAY oder WAYLAND_DISPLAY fehlt).";
  }
  // Context and services are stored before any view is created, because the scheme handler and the
  // signal callbacks read them through State.
  state_->context = &context;
  state_->services = &services;
  g_set_application_name(context.productName.c_str());
  g_set_prgname(context.identifier.c_str());

  const auto dataDir = dataDirectory(context.identifier);
  const char* cacheBase = g_get_user_cache_dir();
  // The cache path is built like the data path; when either is unavailable createWebContext falls
  // back to a default context.
  const std::optional<std::string> cacheDir =
      cacheBase && *cacheBase ? std::optional(std::string(cacheBase) + "/" + context.identifier)
                              : std::nullopt;
  WebKitWebContext* web =
      createWebContext(context, dataDir ? &*dataDir : nullptr, cacheDir ? &*cacheDir : nullptr);
  // One single-page app whose files come from memory anyway: no page cache for back and forward
  // navigation and a small resource cache keep the web process lean.
  webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Registered before any view loads, so the first page request on the scheme already reaches
  // serveAsset with the State as data.
  webkit_web_context_register_uri_scheme(web, context.scheme.c_str(), serveAsset, state_.get(),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  // Secure and CORS-enabled, but not "local": local schemes break module workers.
  webkit_security_manager_register_uri_scheme_as_secure(security, context.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, context.scheme.c_str());

  for (const WindowSpec& spec : context.windows) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Scripts are added in services.scripts order and inject into the top frame only, so iframes
    // receive none of them.
    for (const UserScript& script : services.scripts) {
      WebKitUserScript* user = webkit_user_script_new(
          script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          script.atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                 : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
          nullptr, nullptr);
      webkit_user_content_manager_add_script(content, user);
      webkit_user_script_unref(user);
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Page console to standard output, for diagnosing a page that does not come up.
    webkit_settings_set_enable_write_console_messages_to_stdout(
        settings, g_getenv("QUANDEL_DESKTOP_DEBUG") != nullptr);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    // Mock capture devices stand in for cameras and microphones only when the host services ask
    // for them.
    webkit_settings_set_enable_mock_capture_devices(settings, services.mockCaptureDevices);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                              "user-content-manager", content, "settings", settings,
                                              nullptr));
    // The view holds its own references to the settings and content manager, so the local ones are
    // dropped.
    g_object_unref(settings);
    g_object_unref(content);
    // Every view's signals get the same State, through which the callbacks find the context,
    // services and windows.
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), state_.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), state_.get());
    g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), state_.get());
    g_signal_connect(view, "query-permission-state", G_CALLBACK(onQueryPermissionState),
                     state_.get());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
    setWindowIcons(GTK_WINDOW(window), services.windowIcons);
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    GdkGeometry limits{};
    limits.min_width = spec.minWidth;
    limits.min_height = spec.minHeight;
    // Only the minimum size is hinted; the spec's width and height are just the default size.
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), spec.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), spec.decorations);
    if (spec.centred) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Closing the last window ends the loop and the process.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       auto* state = static_cast<GtkPlatform::State*>(data);
                       // Any window's destroy clears every wrapper, so findWindow returns nullptr
                       // from then on, and quits the loop so run() returns.
                       state->windows.clear();
                       gtk_main_quit();
                     }),
                     state_.get());
    // The wrapper is registered before loading starts, so a bridge post from this page can find
    // its window.
    state_->windows.push_back(
        std::make_unique<GtkHostWindow>(spec.label, GTK_WINDOW(window), view));
    // The development server answers every address with the app's entry page.
    const std::string start =
        context.pages.fromAssetTable ? context.origin() + spec.content : context.pages.startUrl;
    // From the asset table the start is the origin plus the spec's content path; otherwise the
    // configured start URL is loaded.
    webkit_web_view_load_uri(view, start.c_str());
    if (spec.visible) gtk_widget_show_all(window);
    if (spec.focused) gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  // The context lives as long as the process; the views keep using it until they are gone.
  setup();
  gtk_main();
  // gtk_main returns after a destroy handler quits it, which is the normal end, so no error is
  // reported.
  return std::nullopt;
}

}  // namespace quandel::desktop
