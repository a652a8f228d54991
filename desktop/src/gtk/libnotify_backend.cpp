/*
 * Shows notifications through libnotify from a worker thread fed by a mutex-guarded queue: show()
 * enqueues a job and wakes the worker, which builds and shows each notification and reports the
 * outcome to the job's done callback on that thread. Clicks come back through activated(), which
 * moves the handler call onto the event loop.
 */
#include "gtk/libnotify_backend.h"

#include <libnotify/notify.h>

namespace quandel::desktop {
namespace {

// Owned by the notification's action and deleted by its free function; carries the options back to
// activated().
struct ActionData {
  LibnotifyBackend* backend;
  nlohmann::json options;
};

std::string textField(const nlohmann::json& options, const char* name) {
  return options.contains(name) && options[name].is_string() ? options[name].get<std::string>()
                                                             : "";
}

void onAction(NotifyNotification*, char* action, gpointer data) {
  auto* info = static_cast<ActionData*>(data);
  // A null action id is reported as "default".
  info->backend->activated(action ? action : "default", info->options);
}

// Drops the worker's reference after a successful show, once the daemon has closed the
// notification.
void onClosed(NotifyNotification* notification, gpointer) { g_object_unref(notification); }

}  // namespace

LibnotifyBackend::LibnotifyBackend(std::string appName,
                                   std::function<void(std::function<void()>)> dispatch)
    : dispatch_(std::move(dispatch)) {
  notify_init(appName.c_str());
  // libnotify is initialised before the worker can show anything.
  worker_ = std::thread([this] { work(); });
}

LibnotifyBackend::~LibnotifyBackend() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Jobs still queued once stopping is set are discarded without calling their done callbacks;
  // uninit waits until the worker has finished.
  worker_.join();
  notify_uninit();
}

void LibnotifyBackend::show(const nlohmann::json& options, Done done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({options, std::move(done)});
  }
  wake_.notify_one();
}

void LibnotifyBackend::setActivationHandler(Activated handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void LibnotifyBackend::activated(const std::string& actionId, const nlohmann::json& options) {
  dispatch_([this, actionId, options] {
    Activated handler;
    {
      std::lock_guard lock(mutex_);
      // Copied under the lock and called outside it on the event loop, so setActivationHandler may
      // replace it meanwhile.
      handler = handler_;
    }
    if (handler) handler(actionId, options);
  });
}

void LibnotifyBackend::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const std::string title = textField(job.options, "title");
    const std::string body = textField(job.options, "body");
    NotifyNotification* notification =
        notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
    notify_notification_set_app_name(notification, "Quandel");
    notify_notification_add_action(notification, "default", "Öffnen", onAction,
                                   new ActionData{this, job.options},
                                   [](gpointer data) { delete static_cast<ActionData*>(data); });
    // The notification stays alive until the daemon closes it, so its action can still fire.
    g_signal_connect(notification, "closed", G_CALLBACK(onClosed), nullptr);
    GError* error = nullptr;
    if (!notify_notification_show(notification, &error)) {
      const std::string message = error ? error->message : "unbekannter Fehler";
      g_clear_error(&error);
      g_object_unref(notification);
      // On failure the notification is released at once and done gets the error message, or a
      // fixed fallback text when GLib gave none.
      job.done(message);
      continue;
    }
    job.done(std::nullopt);
  }
}

}  // namespace quandel::desktop
