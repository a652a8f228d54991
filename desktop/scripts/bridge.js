// Page bridge of the Quandel desktop host. Injected before any script of the page.
// The host fills in its configuration (a JSON object) before injection.
(function () {
  'use strict';
  if (window.__VARNO_INTERNALS__) return;

  var config = Object.freeze(__QUANDEL_CONFIG__);
  var callbacks = new Map();
  // Messages go to the host as requests to its bridge address; the answer carries the reply.
  // Taken before any page script runs, so a page's own fetch wrapper never sees them.
  var post = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;

  var NO_HOST = 'Die Verbindung zum Quandel-Programm fehlt.';

  // The host's reply as an object; a lost request or an unreadable answer rejects with NO_HOST.
  function send(message) {
    return post(config.bridge, { method: 'POST', body: message, cache: 'no-store', credentials: 'omit' })
      .then(function (response) {
        return response.text();
      })
      .then(JSON.parse)
      .catch(function () {
        throw NO_HOST;
      });
  }

  function randomId() {
    var buffer = new Uint32Array(1);
    window.crypto.getRandomValues(buffer);
    return buffer[0];
  }

  // Registers a page function the host can call back by its numeric id.
  function transformCallback(callback, once) {
    var id = randomId();
    while (callbacks.has(id)) id = randomId();
    callbacks.set(id, { callback: callback, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Called by the host with a callback id and its payload.
  function deliver(id, payload) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    if (typeof entry.callback === 'function') entry.callback(payload);
  }

  function invoke(command, args, options) {
    if (!post || typeof config.bridge !== 'string') return Promise.reject(NO_HOST);
    var message;
    try {
      message = JSON.stringify({ cmd: String(command), args: args === undefined ? {} : args, options: options || {} });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return send(message).then(function (reply) {
      if (reply && reply.ok) return reply.value;
      throw reply && reply.error !== undefined ? reply.error : 'Unbekannter Fehler des Quandel-Programms.';
    });
  }

  // Messages arrive as {index, message} and finally {index, end}; they are handed on in index
  // order, early ones are held back until the gap is filled.
  function Channel(onmessage) {
    var self = this;
    var nextIndex = 0;
    var pending = new Map();
    this.onmessage = typeof onmessage === 'function' ? onmessage : function () {};
    this.id = transformCallback(function (raw) {
      if (!raw || typeof raw.index !== 'number') return;
      pending.set(raw.index, raw);
      while (pending.has(nextIndex)) {
        var item = pending.get(nextIndex);
        pending.delete(nextIndex);
        nextIndex += 1;
        if ('end' in item) {
          unregisterCallback(self.id);
          pending.clear();
          return;
        }
        self.onmessage(item.message);
      }
    });
  }
  Channel.prototype.toJSON = function () {
    return '__CHANNEL__:' + this.id;
  };

  function PluginListener(plugin, event, channelId) {
    this.plugin = plugin;
    this.event = event;
    this.channelId = channelId;
  }
  PluginListener.prototype.unregister = function () {
    return invoke('plugin:' + this.plugin + '|remove_listener', { event: this.event, channelId: this.channelId });
  };

  function addPluginListener(plugin, event, callback) {
    var handler = new Channel(callback);
    var args = { event: event, handler: handler };
    return invoke('plugin:' + plugin + '|register_listener', args)
      .catch(function () {
        return invoke('plugin:' + plugin + '|registerListener', args);
      })
      .then(function () {
        return new PluginListener(plugin, event, handler.id);
      }, function (error) {
        unregisterCallback(handler.id);
        throw error;
      });
  }

  var api = {
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    Channel: Channel,
    addPluginListener: addPluginListener,
    config: config,
  };
  Object.defineProperty(window, '__VARNO_INTERNALS__', {
    value: Object.freeze(Object.assign({ __deliver: deliver }, api)),
    enumerable: false,
  });
  Object.defineProperty(window, '__VARNO__', { value: Object.freeze(api), enumerable: false });
})();
