// Replaces the page's Notification object with desktop notifications of the Quandel host.
// The host fills in the platform flag (true on Windows) before injection.
(function () {
  'use strict';
  var internals = window.__VARNO_INTERNALS__;
  if (!internals) return;
  var isWindows = __VARNO_WINDOWS__;
  var permission = 'default';

  function invoke(command, args) {
    return internals.invoke('plugin:notification|' + command, args);
  }

  function settle(granted) {
    permission = granted === true ? 'granted' : granted === false ? 'denied' : 'default';
  }

  function sendNotification(options) {
    if (typeof options === 'object' && options !== null) Object.freeze(options);
    var payload = typeof options === 'string' ? { title: options } : options;
    return invoke('notify', { options: payload });
  }

  function Notification(title, options) {
    var given = options === undefined ? {} : options;
    if (typeof given === 'object' && given !== null) Object.freeze(given);
    sendNotification(Object.assign({}, given, { title: title })).catch(function () {});
  }

  Notification.requestPermission = function () {
    return invoke('request_permission').then(function (answer) {
      permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
      return answer;
    });
  };

  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: function () {
      return permission;
    },
    set: function () {
      throw new Error('Readonly property');
    },
  });

  window.Notification = Notification;

  if (isWindows) {
    permission = 'granted';
  } else {
    invoke('is_permission_granted').then(settle, function () {});
  }
})();
