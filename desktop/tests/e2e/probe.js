// Injected by the end-to-end test (test builds only): checks the page side of the host and
// reports through the bridge, then sends a notification and minimises the window.
(async function () {
  const host = window.__VARNO_INTERNALS__;
  const report = (event, data) => host.invoke('quandel_test|report', Object.assign({ event }, data || {}));
  try {
    // The permission is settled asynchronously at page start.
    for (let i = 0; i < 50 && Notification.permission === 'default'; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    // The web app mounts its first screen into #app; give a slow machine time for it.
    const app = () => document.getElementById('app');
    for (let i = 0; i < 300 && !(app() && app().firstElementChild); i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    let readonly = '';
    try {
      Notification.permission = 'denied';
    } catch (error) {
      readonly = error.message;
    }
    let refused = '';
    try {
      await host.invoke('plugin:fs|read_file', { path: '/etc/passwd' });
    } catch (error) {
      refused = String(error);
    }
    await host.addPluginListener('notification', 'actionPerformed', (action) => report('action', { action }));
    const visits = Number(localStorage.getItem('e2e.visits') || '0');
    localStorage.setItem('e2e.visits', String(visits + 1));
    const wasm = await fetch('/assets/' + 'does-not-exist.wasm').then((r) => r.status);
    // Camera and microphone (capture, dictation) are granted to the app's pages; location is not.
    const capture = async (constraints) => {
      try {
        const stream = await navigator.mediaDevices.getUserMedia(constraints);
        stream.getTracks().forEach((track) => track.stop());
        return 'ok:' + stream.getTracks().map((track) => track.kind).join('+');
      } catch (error) {
        return error.name;
      }
    };
    const media = {
      microphone: await capture({ audio: true }),
      camera: await capture({ video: true }),
      microphoneState: (await navigator.permissions.query({ name: 'microphone' })).state,
      cameraState: (await navigator.permissions.query({ name: 'camera' })).state,
      labelledDevices: (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.label).length,
      recorder: typeof MediaRecorder,
      location: await new Promise((resolve) =>
        navigator.geolocation.getCurrentPosition(
          () => resolve('position'),
          (error) => resolve('error:' + error.code),
          { timeout: 5000 },
        ),
      ),
    };
    report('ready', {
      title: document.title,
      href: location.href,
      permission: Notification.permission,
      readonly,
      refused,
      publicBridge: typeof window.__VARNO__.invoke === 'function',
      server: host.config.defaultServerUrl,
      visits,
      missingAssetStatus: wasm,
      appMounted: !!(app() && app().firstElementChild),
      media,
      bodyText: document.body.innerText.slice(0, 200),
    });
    if (visits > 0) return;
    // Leaves the test time for a screenshot of the window before it is minimised.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    new Notification('Quandel-Test', { id: 1, body: 'Frist läuft morgen ab', extra: { url: '/fristenbuch' } });
    await new Promise((resolve) => setTimeout(resolve, 300));
    await host.invoke('quandel_test|minimize');
    report('notified');
  } catch (error) {
    report('probe-error', { message: String(error && error.message ? error.message : error) });
  }
})();
