// Injected by the development-build end-to-end test: the page comes from Vite's development
// server, talks to the host through the bridge and to the server through Vite's /api hand-over.
(async function () {
  const host = window.__VARNO_INTERNALS__;
  const report = (event, data) => host.invoke('quandel_test|report', Object.assign({ event }, data || {}));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  try {
    for (let i = 0; i < 50 && Notification.permission === 'default'; i += 1) await sleep(20);
    // A development build compiles its modules on first request: give it time.
    const app = () => document.getElementById('app');
    for (let i = 0; i < 2400 && !(app() && app().querySelector('input, button')); i += 1) await sleep(50);
    for (let i = 0; i < 100 && document.getElementById('boot'); i += 1) await sleep(50);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    // The app asks the server for its health at start; wait for that request to finish.
    const apiRequests = () =>
      performance
        .getEntriesByType('resource')
        .map((entry) => new URL(entry.name))
        .filter((url) => url.pathname.startsWith('/api/'));
    for (let i = 0; i < 200 && apiRequests().length === 0; i += 1) await sleep(50);
    let refused = '';
    try {
      await host.invoke('plugin:fs|read_file', { path: '/etc/passwd' });
    } catch (error) {
      refused = String(error);
    }
    const health = await fetch('/api/health').then((response) => response.status, (error) => String(error));
    report('ready', {
      href: location.href,
      origin: location.origin,
      permission: Notification.permission,
      refused,
      health,
      apiOrigins: [...new Set(apiRequests().map((url) => url.origin))],
      server: host.config.defaultServerUrl,
      appMounted: !!(app() && app().firstElementChild),
      bootIndicatorGone: !document.getElementById('boot'),
      viteClient: !!document.querySelector('script[src="/@vite/client"]'),
    });
  } catch (error) {
    report('probe-error', { message: String(error && error.message ? error.message : error) });
  }
})();
